// Hands the sample data of the core what it needs of the address list, the archive and the reload.
#pragma once

void InstallSampleDataHooks();

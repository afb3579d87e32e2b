// Sample records for a new database.
#pragma once

// Writes the sample records when the address list is empty. Filled in when the sample-data module lands.
int CreateSampleData();

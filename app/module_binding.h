// Start-up steps of other subsystems that the entry runs at their fixed place.
#pragma once

// The date-picker module's hidden popup with its calendar gadget; created with the date gadgets.
void DateEx_Init();
// Binds the mail layer's operations; filled in with the mail layer.
void BindMailLibrary();

// Sample records for a new database: address types, an address with its project, and a letter
// template with its placeholders and preview pack.
#pragma once

#include <cstdint>
#include <string>

// The shipped template and its pack in gHilfeDir.
constexpr const char* kSampleTemplateFile = "Briefvorlage_ORVANE_Demo.docx";
constexpr const char* kSamplePackFile = "orvane_preview_images_1.opi";

// Writes the samples while the address list is empty. 1 when there was an address already or every
// step succeeded, 0 without a database or when a step failed. Steps 1 to 4 (types, address,
// project type, project) are written together or not at all, as is the template; every reference is
// the ID the database returned. Reloads the data whenever rows were written.
int CreateSampleData();

// Opening or creating the form's file when the run starts and writing the record back
// when it ends. Both report every failure through fail_with and return only on success.
#pragma once

#include <string>

// The open file of the form, from open_form until save_form closes it.
extern int form_handle;

// Normalises the name in place, then opens the existing form it names (reading,
// converting and validating the record) or creates a new one (an empty file on disk and
// a new record). Sets create_mode.
void open_form(std::string& name);

// Writes the record over the first 768 bytes of the file, durably, and closes it. A file
// that must grow is grown first, and put back as it was if it cannot be.
void save_form(const std::string& name);

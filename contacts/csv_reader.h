#pragma once
// CSV contact exports: a header line naming the columns, then one contact a record.
#include <string_view>

#include "contacts/contact_record.h"

// True when the first record is a header with at least one phone column.
bool looks_like_contacts_csv(std::string_view text);

// Reads the records under the header: the name from a name column, or from given and
// family name columns, else the company; one number per phone column (a column's label
// from its header, or from the "Phone 1 - Label" column beside "Phone 1 - Value", whose
// value may hold several numbers split by " ::: "). Fields may be quoted, with commas,
// doubled quotes and line breaks inside. Commas, semicolons or tabs separate the fields,
// whichever the header uses most.
// Fields are cut to kMostFieldBytes, records to kMostRecordFields fields.
ContactsRead read_csv_contacts(std::string_view text, const ContactSink& sink = {}, const ReadProgress& progress = {});

#pragma once
// Contacts as the address books of phones and mail programs hand them out: a name and its
// phone numbers, read from vCard or CSV exports. All text is UTF-8.
#include <string_view>

#include "contacts/contact_record.h"

// Tells vCard from CSV by the text itself and reads it. Takes UTF-8 (a BOM is dropped),
// UTF-16 with a BOM, or another 8-bit set where the file itself says so. With a sink, each
// contact goes to it in order, and none is kept in the result.
// `progress`, when given, hears how far the reading of `text` itself has come.
ContactsRead read_contacts(std::string_view text, const ContactSink& sink = {}, const ReadProgress& progress = {});

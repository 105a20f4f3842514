#pragma once
// vCard 2.1, 3.0 and 4.0: BEGIN:VCARD ... END:VCARD blocks of properties.
#include <string_view>

#include "contacts/contact_record.h"

// Reads every card of the text: names from N (else FN, else ORG), numbers from TEL, with
// folded lines, backslash escapes, and in 2.1 CHARSET and QUOTED-PRINTABLE values.
// An unfolded line is cut to kMostFieldBytes.
ContactsRead read_vcards(std::string_view text, const ContactSink& sink = {}, const ReadProgress& progress = {});

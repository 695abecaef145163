// The keys of the manifest that are fields of a block's header (or of the
// HEAD block's): each is one row, which the manifest reader reads, the
// extractor writes, and docs/manifest.md names, so that the three cannot
// drift apart. Keys that bring in files (file, text, script, frames, ...)
// are rows of kind KEY_SPECIAL: their reading and writing is the reader's
// and the extractor's own, but they are named here all the same, so that
// every key a block takes is listed in one place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>

#include "show/format.h"

enum KeyKind {
    KEY_INTEGER,    // an int32 field within [low, high]
    KEY_FLAG,       // a bit of the flags: true or false
    KEY_COLOUR,     // a COLORREF field, "#RRGGBB"
    KEY_NAMED,      // an int32 field by name (or a number within [low, high])
    KEY_FLAGSET,    // bits of the flags (`bit` is their mask) by name
    KEY_PAIR,       // two int32 fields, [first, second], each within [low, high]
    KEY_TEXT,       // a text field of `size` bytes, converted to the show's code page
    KEY_SECONDS,    // seconds, kept as milliseconds in an int32 field within [0, high]; `bit` set when not 0
    KEY_SPECIAL,    // read and written by the reader and the extractor themselves
};

struct KEYNAME {
    const char* name;
    int32_t value;
};

struct MANIFESTKEY {
    const char* key;
    KeyKind kind;
    size_t offset;           // of the field in the header record
    size_t size;             // KEY_TEXT: of the field; KEY_PAIR: the offset of the second field
    int64_t low, high;       // KEY_INTEGER, KEY_NAMED and KEY_PAIR: numbers taken
    uint32_t bit;            // KEY_FLAG: the bit; KEY_FLAGSET: the mask
    const KEYNAME* names;    // KEY_NAMED, KEY_FLAGSET: names, the first of a value written
    size_t nameCount;
    const char* noun;        // KEY_NAMED, KEY_FLAGSET: what a name names, for messages
};

struct KEYTABLE {
    const MANIFESTKEY* rows;
    size_t count;
};

// The keys of a block type (TAG_IMAG, ...), of the [show] table, of an
// animation's frame (fields of its ANIMFRAME record) and of an applet's
// picture or sound.
KEYTABLE BlockKeys(uint32_t tag);
KEYTABLE ShowKeys();
KEYTABLE FrameKeys();
KEYTABLE ObjectKeys(bool pictures);
// The manifest's name of a block type ("picture", ...), or none.
const char* BlockTypeName(uint32_t tag);
// The block type of a manifest name, or 0.
uint32_t BlockTypeOf(const std::string& name);

// The value of a key in the header as the manifest writes it: a number, a
// quoted string, true or false, or a pair. Text fields are written as
// UTF-8.
std::string KeyValueText(const MANIFESTKEY& row, const void* header);
// The name a value goes by in a row of names, or none.
const char* KeyName(const MANIFESTKEY& row, int32_t value);
// Every row of the table as "key = value" lines, but for KEY_SPECIAL rows;
// inline, as "key = value, key = value".
void WriteKeys(std::ostream& out, const KEYTABLE& table, const void* header);
std::string InlineKeys(const KEYTABLE& table, const void* header);

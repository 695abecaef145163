// The keys of the manifest, one row each, which the manifest reader reads,
// the extractor writes, and docs/manifest.md names, so that the three
// cannot drift apart: the fields of a block's header (or of the HEAD
// block's), the builder's options for a block (KEY_OPTION: how it is
// stored, sized, compressed, by the row's range or names), and the keys
// that name a block's content (KEY_CONTENT: its file, text or frames, which
// defaults cannot give).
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
    KEY_OPTION,     // a builder's option (`option`): a number within [low, high], one of `names`, or true/false
    KEY_CONTENT,    // the block's content: read and written with the content's own files
};

// What a KEY_OPTION row sets.
enum KeyOption : int16_t {
    OPTION_NONE = 0,
    OPTION_COMPRESS,      // true or false: the payload is stored compressed
    OPTION_FIT,           // `names`: how a picture is sized (Fit)
    OPTION_SCREEN,        // [width, height] within [low, high]: the screen a picture is sized for
    OPTION_BITS,          // 8 or 24: a picture's bits per pixel
    OPTION_ENCODING,      // `names`: how a picture is stored (Encoding)
    OPTION_QUALITY,       // [low, high]: of a JPEG the builder makes
    OPTION_LOOPS,         // [low, high]: how often an animation plays
    OPTION_COMPRESSION,   // [low, high]: the show's zlib level
    OPTION_TRANSITION,    // seconds within [0, high] ms: the show's pictures' transition
    OPTION_MOTION,        // `names`: whether the show's pictures move (IMAG_MOTION)
    OPTION_MUSIC_SHUFFLE, // true or false: the music's tracks in a new order each pass
    OPTION_MUSIC_VOLUME,  // [low, high]: the music's volume in percent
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
    const char* noun;        // KEY_NAMED, KEY_FLAGSET, KEY_OPTION: what a name names, for messages
    KeyOption option;        // KEY_OPTION: what it sets
    bool anyCase;            // names are taken in any letter case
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
// The keys of a preview given as a table: preview = { file = "...", fit = "keep" }.
KEYTABLE PreviewKeys();
KEYTABLE ObjectKeys(bool pictures);
// The manifest's name of a block type ("picture", ...), or none.
const char* BlockTypeName(uint32_t tag);
// The block type of a manifest name, or 0.
uint32_t BlockTypeOf(const std::string& name);

// The value of a header field's key as the manifest writes it: a number, a
// quoted string, true or false, or a pair. Text fields are written as
// UTF-8.
std::string KeyValueText(const MANIFESTKEY& row, const void* header);
// The name a value goes by in a row of names, or none.
const char* KeyName(const MANIFESTKEY& row, int32_t value);
// The row of `key` in the table; none when the table has no such key.
const MANIFESTKEY* FindKey(const KEYTABLE& table, const char* key);
// True for a row of the table's header fields (what WriteKeys writes).
bool IsHeaderKey(const MANIFESTKEY& row);
// Every header field of the table as "key = value" lines (not the options
// or the content);
// inline, as "key = value, key = value".
void WriteKeys(std::ostream& out, const KEYTABLE& table, const void* header);
std::string InlineKeys(const KEYTABLE& table, const void* header);

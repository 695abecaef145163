// The applet linter: reads a script with the interpreter's own line
// fetching, cleaning and built-in table, and reports what the player would
// stop on (errors, with the code the player stops with) or what is likely
// not meant (warnings). See docs/applet-language.md for the findings.
#pragma once

#include <string>
#include <vector>

struct FINDING {
    int line = 0;          // from 1
    int column = 0;        // from 1, in the raw line
    bool error = false;    // else a warning
    std::string code;      // stable: "unknown-function", ...
    std::string message;
    int playerCode = 0;    // for errors: the code the player stops with, when it does
};

// The findings of one script, in line order. Lines silenced by
// "; lint: ignore CODE" drop that code there.
std::vector<FINDING> LintScript(const std::string& script);

// One finding as "FILE:LINE:COL: SEVERITY: MESSAGE [CODE]".
std::string FindingText(const std::string& file, const FINDING& finding);
// The findings of several files as a JSON array of objects.
std::string FindingsJson(const std::vector<std::pair<std::string, FINDING>>& findings);

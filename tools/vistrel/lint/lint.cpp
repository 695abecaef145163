/*
 * Checks an applet script and returns its findings, each with a 1-based line and column, a code,
 * and an optional player error code. The Linter constructor splits the text with the player's own
 * APPLETGetLine and APPLETCleanLine. Run then walks each line, parsing expressions and calls
 * recursively and recording labels, variable references and flow-affecting calls in member lists.
 * Afterwards it runs whole-script passes in a fixed order: Loops must come before Variables and
 * Flow, because it builds firstLabel_, looping_, the range tables and exitsBefore_ that they read.
 * Filtered drops findings silenced by "; lint: ignore" comments, reports suppressions that matched
 * nothing, and sorts the rest by position.
 */
#include "lint/lint.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <set>

#include "applet/applet.h"
#include "applet/functions.h"
#include "platform/limits.h"
#include "text/text.h"

namespace {

// Expression treats this byte as the end of a string in the cleaned line, and Column maps it back
// to a quote before searching the raw line.
constexpr char END_MARKER = 0x01;

// '\0' is included so that every token scan stops at the end of the cleaned text.
bool IsDelimiter(char c) { return c == ',' || c == ')' || c == '\0'; }

// One line as written and as the interpreter cleans it.
struct LINE {
    // The line as APPLETGetLine returned it, minus any trailing carriage return.
    std::string raw;
    std::string cleaned;
    bool cut = false;              // the raw line reached the 2048-byte limit
    std::set<std::string> ignore;  // codes silenced on this line
};

// line is a 0-based index into lines_, and column is 1-based.
struct LABELUSE {
    std::string name;
    int line, column;
};

struct VARIABLEUSE {
    char sigil;                    // '@', '$' or '&'
    std::string name;
    int line, column;
    // Set by CallFlow when the reference is the first argument of a built-in that declares.
    bool declares;
    bool target = false;           // changed in place: left alone when undeclared
};

class Linter {
public:
    explicit Linter(const std::string& script) { Split(script); }

    // The per-line pass fills the lists that Loops, Labels, Variables and Flow then read; Loops
    // fills the tables that Variables and Flow query.
    std::vector<FINDING> Run()
    {
        for (size_t i = 0; i < lines_.size(); ++i)
            Line(static_cast<int>(i));
        Loops();
        Labels();
        Variables();
        Flow();
        return Filtered();
    }

private:
    // Lines are stored 0-based and reported 1-based.
    void Add(int line, int column, bool error, const char* code, const std::string& message, int playerCode = 0)
    {
        findings_.push_back(FINDING{line + 1, column, error, code, message, playerCode});
    }

    // The column of `text` in the raw line, from 1; 1 when it is not found.
    int Column(int line, std::string text, size_t from = 0) const
    {
        // Tries an exact match first, then a lowercase match of both strings, and falls back to
        // column 1 when text is empty or not found.
        const std::string& raw = lines_[static_cast<size_t>(line)].raw;
        // Cleaning turned a closing quote into the end marker.
        std::replace(text.begin(), text.end(), END_MARKER, '"');
        const size_t at = text.empty() ? std::string::npos : raw.find(text, from);
        if (at != std::string::npos)
            return static_cast<int>(at) + 1;
        // Case-insensitive, for built-in names.
        std::string lowerRaw = raw, lowerText = text;
        for (char& c : lowerRaw)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        for (char& c : lowerText)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const size_t lower = lowerText.empty() ? std::string::npos : lowerRaw.find(lowerText, from);
        return lower == std::string::npos ? 1 : static_cast<int>(lower) + 1;
    }

    // Each piece returned by APPLETGetLine becomes one LINE, so a line the player cuts at its
    // limit becomes two entries, just as the player reads it.
    void Split(const std::string& script)
    {
        // The text ends at its first zero byte, as in the player.
        const std::string text(script.c_str());
        std::vector<char> out(static_cast<size_t>(APPLET_LINE_BYTES) + 2);
        for (const char* at = text.c_str(); at && *at;) {
            const char* next = APPLETGetLine(out.data(), at);
            // nullptr from APPLETGetLine ends the split, and so does reaching the text's end.
            if (next == nullptr)
                break;
            LINE line;
            line.raw = out.data();
            // The line was cut when it filled the limit and the byte before the next line is not a
            // newline; the test runs before the carriage return is removed.
            line.cut = line.raw.size() >= static_cast<size_t>(APPLET_LINE_BYTES) && next[-1] != '\n';
            // The carriage return is removed so that CRLF lines give the same columns and
            // comparisons as LF lines.
            if (!line.raw.empty() && line.raw.back() == '\r')
                line.raw.pop_back();
            std::vector<char> cleaned(line.raw.size() + 2);
            APPLETCleanLine(cleaned.data(), out.data());
            line.cleaned = cleaned.data();
            // "; lint: ignore CODE CODE"
            const size_t semi = line.raw.find(';');
            if (semi != std::string::npos) {
                const std::string comment = line.raw.substr(semi + 1);
                const size_t tag = comment.find("lint: ignore");
                if (tag != std::string::npos) {
                    // Skips the 12 characters of "lint: ignore"; whatever follows is read as
                    // codes.
                    std::string codes = comment.substr(tag + 12);
                    // Commas become spaces, so "a,b" and "a b" split into the same codes; a code
                    // listed twice is kept once by the set.
                    for (char& c : codes)
                        if (c == ',')
                            c = ' ';
                    size_t p = 0;
                    while (p < codes.size()) {
                        while (p < codes.size() && std::isspace(static_cast<unsigned char>(codes[p])))
                            ++p;
                        size_t e = p;
                        while (e < codes.size() && !std::isspace(static_cast<unsigned char>(codes[e])))
                            ++e;
                        if (e > p)
                            line.ignore.insert(codes.substr(p, e - p));
                        p = e;
                    }
                }
            }
            lines_.push_back(line);
            at = next;
        }
    }

    void Line(int i)
    {
        const LINE& line = lines_[static_cast<size_t>(i)];
        // The finding points at the limit's column, where the player cut the line.
        if (line.cut)
            Add(i, APPLET_LINE_BYTES, false, "line-too-long",
                "the line is longer than 2048 bytes: the rest counts as the next line");
        // A semicolon inside quotes ends the line all the same.
        bool quoted = false;
        // Each quote toggles the quoted state; the first unquoted semicolon ends the scan because
        // the rest is a comment.
        for (size_t k = 0; k < line.raw.size(); ++k) {
            if (line.raw[k] == '"')
                quoted = !quoted;
            else if (line.raw[k] == ';' && quoted) {
                Add(i, static_cast<int>(k) + 1, true, "semicolon-in-string",
                    "a semicolon ends the line even inside quotes; write \\059 for one", APPLET_SYNTAX);
                // The string it cuts is not closed: that is this finding.
                return;
            } else if (line.raw[k] == ';') {
                break;
            }
        }
        const std::string& c = line.cleaned;
        // A blank line or a comment-only line cleans to empty and has nothing to check.
        if (c.empty())
            return;
        // A label line declares the name after its colon; a bare ":" is an error rather than a
        // declaration.
        if (c[0] == ':') {
            const std::string name = c.substr(1);
            if (name.empty())
                Add(i, Column(i, ":"), true, "empty-label", "a label without a name: the applet cannot start",
                    APPLET_BAD_VALUE);
            else
                declaredLabels_.push_back({name, i, Column(i, ":" + name)});
            return;
        }
        const char* text = c.c_str();
        // In "@x=add(1,2)" the target is "x", recorded as a use rather than a declaration, and
        // "add(1,2)" is checked as the expression.
        if (c[0] == '@') {
            const size_t equals = c.find('=');
            if (equals == std::string::npos) {
                Add(i, 1, true, "syntax", "an assignment without =", APPLET_SYNTAX);
                return;
            }
            const std::string target = c.substr(1, equals - 1);
            variables_.push_back({'@', target, i, Column(i, "@" + target), false});
            text = c.c_str() + equals + 1;
        }
        Expression(i, text, 0);
    }

    // An argument's kind as the table names kinds; returns the position
    // after it, or none after a finding that ends the line.
    const char* Expression(int i, const char* text, int depth, char* kind = nullptr)
    {
        // dummy lets callers omit kind while the code still writes through k.
        char dummy;
        char& k = kind ? *kind : dummy;
        const char first = *text;
        // An empty expression, as after "@x=", counts as an integer.
        if (first == '\0') {
            k = 'i';
            return text;
        }
        // A string runs to the end marker that cleaning left where its closing quote was, and
        // parsing resumes just past it.
        if (first == '"') {
            const char* end = std::strchr(text + 1, END_MARKER);
            if (end == nullptr) {
                Add(i, Column(i, "\""), true, "unclosed-string", "a string without its closing quote", APPLET_SYNTAX);
                return nullptr;
            }
            k = 's';
            return end + 1;
        }
        // The token runs to the next delimiter; the name drops the sigil. A ':' token is a label
        // use, and any other sigil is a variable use whose kind is the sigil itself.
        if (first == '$' || first == '@' || first == '&' || first == ':') {
            const char* end = text;
            while (!IsDelimiter(*end))
                ++end;
            const std::string name(text + 1, end);
            const std::string token(text, end);
            if (first == ':')
                usedLabels_.push_back({name, i, Column(i, token)});
            else
                variables_.push_back({first, name, i, Column(i, token), false});
            k = first == ':' ? 'l' : first;
            return end;
        }
        // Only an optional minus followed by digits reads as written: "12ab" warns that it reads
        // as 12, "-5x" as -5, and "-" as 0.
        if (first == '-' || std::isdigit(static_cast<unsigned char>(first))) {
            const char* end = text;
            while (!IsDelimiter(*end))
                ++end;
            const std::string token(text, end);
            size_t digits = token[0] == '-' ? 1 : 0;
            const size_t start = digits;
            while (digits < token.size() && std::isdigit(static_cast<unsigned char>(token[digits])))
                ++digits;
            if (digits < token.size() || digits == start)
                Add(i, Column(i, token), false, "number-reads-differently",
                    "\"" + token + "\" reads as " + std::to_string(digits == start ? 0 : std::atoll(token.substr(0, digits).c_str())));
            k = 'i';
            return end;
        }
        // Any other text must be a call.
        return Call(i, text, depth, k);
    }

    // A call: its name, its arguments, each an expression, its row.
    const char* Call(int i, const char* text, int depth, char& k)
    {
        const char first = *text;
        const char* open = std::strchr(text, '(');
        const char* stop = text;
        while (!IsDelimiter(*stop) && *stop != '(')
            ++stop;
        // Text without a '(' before its first delimiter is neither a value nor a call; a leading
        // '+' gets its own code.
        if (open == nullptr || open > stop) {
            const std::string token(text, stop);
            if (first == '+')
                Add(i, Column(i, token), true, "plus-number",
                    "\"" + token + "\" is not a number: only a minus sign may lead one", APPLET_SYNTAX);
            else
                Add(i, Column(i, token), true, "syntax", "\"" + token + "\" is neither a value nor a call",
                    APPLET_SYNTAX);
            return nullptr;
        }
        const std::string name(text, open);
        // An unknown name is not an early exit: its arguments are still parsed, so their
        // references and errors are recorded.
        const APPLETFUNCTION* row = FindAppletFunction(name.c_str(), name.size());
        const int column = Column(i, name + "(");
        // The depth limit bounds the recursion through Expression; past it, the line gets a
        // warning and no more is checked.
        if (depth >= LINT_MAX_NESTING) {
            Add(i, column, false, "nesting",
                "calls nested more than " + std::to_string(LINT_MAX_NESTING) +
                    " deep: the rest of the line is not checked");
            return nullptr;
        }
        std::vector<char> kinds;
        std::vector<std::string> tokens;
        const char* at = open + 1;
        // Each argument is parsed one level deeper, and a nullptr from any of them abandons the
        // line.
        while (*at != ')') {
            char argument = 'i';
            const char* start = at;
            at = Expression(i, at, depth + 1, &argument);
            if (at == nullptr)
                return nullptr;
            kinds.push_back(argument);
            tokens.emplace_back(start, at);
            // Reaching the end of the text inside the argument list means the ')' is missing.
            if (*at == '\0') {
                Add(i, column, true, "missing-parenthesis", "the call of " + name + " has no closing parenthesis",
                    APPLET_SYNTAX);
                return nullptr;
            }
            if (*at == ',')
                ++at;
        }
        // Whatever it returns, a call's result counts as an integer when the enclosing call checks
        // its kinds.
        k = 'i';
        if (row == nullptr) {
            Add(i, column, true, "unknown-function", "no built-in is called \"" + name + "\"", APPLET_NO_FUNCTION);
            return at + 1;
        }
        // Both checks run after every nested call has recorded its references, and both search
        // only the references recorded on this line, newest first.
        Arguments(i, column, *row, kinds, tokens);
        CallFlow(i, column, *row, tokens);
        return at + 1;
    }

    // The count and kinds of a call's arguments against its row.
    void Arguments(int i, int column, const APPLETFUNCTION& call, const std::vector<char>& kinds,
                   const std::vector<std::string>& tokens)
    {
        const APPLETFUNCTION* row = &call;
        const int count = static_cast<int>(kinds.size());
        // A call with the wrong count has none of its kinds checked. For example, min 1 and max 3
        // give "takes 1 to 3 arguments", and an ANY_COUNT max gives "1 or more".
        if (!ArgumentCountAccepted(row->args, count)) {
            std::string wanted = std::to_string(row->args.min);
            if (row->args.max == ANY_COUNT)
                wanted += " or more";
            else if (row->args.max != row->args.min)
                wanted += " to " + std::to_string(row->args.max);
            Add(i, column, true, "argument-count",
                std::string(row->name) + " takes " + wanted + " arguments, not " + std::to_string(count),
                APPLET_ARGUMENT_COUNT);
        } else {
            for (int a = 0; a < count; ++a) {
                const char want = ArgumentKind(row->args, a);
                // inc, dec and the string built-ins leave an undeclared
                // variable alone, without an error.
                if (want == '@' || want == '$')
                    for (auto it = variables_.rbegin(); it != variables_.rend() && it->line == i; ++it)
                        if (tokens[static_cast<size_t>(a)].size() > 1 &&
                            it->name == tokens[static_cast<size_t>(a)].substr(1)) {
                            // A target that is never declared becomes a warning in Variables
                            // rather than an error.
                            it->target = true;
                            break;
                        }
                const char got = kinds[static_cast<size_t>(a)];
                // A want of 0 or '*' accepts anything, an integer accepts an integer variable, and
                // a string accepts a string variable; so 'i' given '$' is an error.
                const bool fits = want == 0 || want == '*' || want == got || (want == 'i' && got == '@') ||
                                  (want == 's' && got == '$');
                if (!fits) {
                    // Searching from the call's column finds the argument after the call's name,
                    // not matching text earlier on the line.
                    Add(i, Column(i, tokens[static_cast<size_t>(a)], static_cast<size_t>(column)), true,
                        "argument-kind",
                        "argument " + std::to_string(a + 1) + " of " + row->name + " should be " + KindName(want) +
                            ", not " + KindName(got),
                        APPLET_BAD_VALUE);
                    // Only the first argument of a wrong kind is reported for each call.
                    break;
                }
            }
        }
    }

    // What the call does to the flow of the script, as its row's flags say.
    void CallFlow(int i, int column, const APPLETFUNCTION& row, const std::vector<std::string>& tokens)
    {
        const uint32_t flags = row.flags;
        // The newest reference on this line with the first argument's name is the one that gets
        // marked as declaring.
        if ((flags & BUILTIN_DECLARES) && !tokens.empty()) {
            // The reference recorded for the first argument declares it.
            for (auto it = variables_.rbegin(); it != variables_.rend() && it->line == i; ++it)
                if (tokens[0].size() > 1 && it->name == tokens[0].substr(1)) {
                    it->declares = true;
                    break;
                }
        }
        // Jumps are kept so Flow can find the first gosub line.
        if (flags & BUILTIN_JUMPS)
            jumps_.push_back({i, (flags & BUILTIN_RETURNS_HERE) != 0});
        if (flags & BUILTIN_OPENS_LOOP)
            dos_.push_back(i);
        if (flags & BUILTIN_CLOSES_LOOP)
            whiles_.push_back({i, column});
        if (flags & BUILTIN_RETURNS)
            returns_.push_back({i, column});
        if (flags & BUILTIN_RETURNS_HERE)
            gosubs_ = true;
        if (flags & BUILTIN_STOPS)
            stops_.push_back(i);
        // Lines in exits_ are counted by exitsBefore_, which WayOut uses to decide whether a loop
        // has a way out.
        if (flags & BUILTIN_ENDS_LOOP)
            exits_.insert(i);
    }

    static std::string KindName(char kind)
    {
        switch (kind) {
        case 'i': return "an integer";
        case 's': return "a string";
        case 'l': return "a label (:name)";
        case '@': return "an integer variable (@name)";
        case '$': return "a string variable ($name)";
        case '&': return "an array (&name)";
        default: return "a value";
        }
    }

    // Labels and variables are compared by this packed value, so two names whose packed values
    // agree count as one, which the messages describe as agreeing in their first four bytes.
    static uint32_t Packed(const std::string& name) { return APPLETMakeVariableName(name.c_str(), name.size()); }

    static std::string Lower(std::string text)
    {
        for (char& c : text)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    }

    // The first declaration of each packed name wins, and later ones are errors. A use with no
    // packed match gets a hint when some declared label differs from it only in letter case.
    void Labels()
    {
        std::map<uint32_t, const LABELUSE*> first;
        std::map<std::string, const LABELUSE*> byLowerName;
        for (const LABELUSE& label : declaredLabels_) {
            auto [it, added] = first.insert({Packed(label.name), &label});
            if (!added)
                Add(label.line, label.column, true, "duplicate-label",
                    ":" + label.name + " and :" + it->second->name + " (line " + std::to_string(it->second->line + 1) +
                        ") agree in their first four bytes: the applet cannot start",
                    APPLET_LABEL_DECLARED);
            byLowerName.insert({Lower(label.name), &label});
        }
        for (const LABELUSE& use : usedLabels_) {
            if (first.count(Packed(use.name)))
                continue;
            const auto similar = byLowerName.find(Lower(use.name));
            const std::string hint = similar == byLowerName.end()
                                         ? ""
                                         : " (:" + similar->second->name + " differs in letter case, which counts)";
            Add(use.line, use.column, true, hint.empty() ? "undeclared-label" : "label-case",
                "no label :" + use.name + hint, APPLET_NO_LABEL);
        }
    }

    // Checks go by line order, not by flow: a use on an earlier line than the declaration is
    // reported even if a jump would run the declaration first.
    void Variables()
    {
        struct DECLARED {
            char sigil;
            std::string name;
            int line;
        };
        std::map<uint32_t, DECLARED> declared;
        // Declarations first, in line order, for names declared twice.
        for (const VARIABLEUSE& v : variables_)
            if (v.declares) {
                auto it = declared.find(Packed(v.name));
                if (it != declared.end()) {
                    Add(v.line, v.column, true, "duplicate-variable",
                        it->second.name == v.name
                            ? v.name + " is declared again (first on line " + std::to_string(it->second.line + 1) + ")"
                            : v.name + " and " + it->second.name + " agree in their first four bytes: one variable",
                        APPLET_DECLARED);
                    continue;
                }
                declared[Packed(v.name)] = DECLARED{v.sigil, v.name, v.line};
                // InLoop needs looping_, so this check relies on Loops having run.
                if (InLoop(v.line))
                    Add(v.line, v.column, true, "declaration-in-loop",
                        v.sigil + v.name + " is declared on a line that runs again: the second pass stops the applet",
                        APPLET_DECLARED);
            }
        for (const VARIABLEUSE& v : variables_) {
            if (v.declares)
                continue;
            // These two names are never reported as undeclared.
            if (v.name == "_OWN" || v.name == "_ORG")
                continue;
            auto it = declared.find(Packed(v.name));
            // A declaration on a later line counts as no declaration at all for this use.
            if (it == declared.end() || it->second.line > v.line) {
                if (v.target)
                    Add(v.line, v.column, false, "undeclared-variable",
                        v.sigil + v.name + " is used before any line declares it: the line changes nothing");
                else
                    Add(v.line, v.column, true, "undeclared-variable",
                        v.sigil + v.name + " is used before any line declares it", APPLET_NOT_DECLARED);
                continue;
            }
            // A sigil that differs from the declaration's is only a warning.
            if (it->second.sigil != v.sigil)
                Add(v.line, v.column, false, "variable-kind",
                    v.sigil + v.name + " names a variable declared as " + it->second.sigil + it->second.name);
        }
    }

    // True when line `l` can run twice: between a label and a later jump
    // back to it, or between a do and the while it pairs with.
    bool InLoop(int l) const { return looping_[static_cast<size_t>(l)] > 0; }

    // The line a jump to `name` lands on (the first label of that packed
    // name, as in the player), or -1.
    int Target(const std::string& name) const
    {
        // firstLabel_ keeps the first declaration of each packed name, because insert never
        // replaces an entry.
        const auto it = firstLabel_.find(Packed(name));
        return it == firstLabel_.end() ? -1 : it->second;
    }

    // Marks the lines inside loops, and what each line's jumps reach, once.
    void Loops()
    {
        // Each loop adds one to depth at its first line and subtracts one at its last, so the
        // running sum over lines counts how many loops cover each line.
        const size_t n = lines_.size();
        for (const LABELUSE& label : declaredLabels_)
            firstLabel_.insert({Packed(label.name), label.line});
        std::vector<int> depth(n + 1, 0);
        auto span = [&](int from, int to) {
            if (from < to) {
                ++depth[static_cast<size_t>(from)];
                --depth[static_cast<size_t>(to)];
            }
        };
        for (const LABELUSE& use : usedLabels_) {
            const int target = Target(use.name);
            // Only a jump back to its own line or an earlier one forms a loop; a jump to its own
            // line spans nothing.
            if (target >= 0 && target <= use.line)
                span(target, use.line);
        }
        // do and while pair like brackets.
        std::vector<int> open;
        size_t d = 0;
        for (const auto& w : whiles_) {
            for (; d < dos_.size() && dos_[d] < w.first; ++d)
                open.push_back(dos_[d]);
            if (!open.empty()) {
                span(open.back(), w.first);
                open.pop_back();
            }
        }
        looping_.assign(n, 0);
        int running = 0;
        // The running prefix sum turns the +1 and -1 marks into a per-line count of the loops
        // covering that line.
        for (size_t l = 0; l < n; ++l)
            looping_[l] = running += depth[l];
        // The lowest and highest line each line's jumps reach, in sparse
        // tables for the minimum and maximum over any range of lines.
        std::vector<int> low(n, INT32_MAX), high(n, INT32_MIN);
        for (const LABELUSE& use : usedLabels_) {
            const int target = Target(use.name);
            if (target < 0)
                continue;
            low[static_cast<size_t>(use.line)] = std::min(low[static_cast<size_t>(use.line)], target);
            high[static_cast<size_t>(use.line)] = std::max(high[static_cast<size_t>(use.line)], target);
        }
        lowest_ = {low};
        highest_ = {high};
        // Level k holds, for each i, the min or max over the 2^k lines that start at i; each level
        // is built from two halves of the level below.
        for (size_t width = 1; 2 * width <= n; width *= 2) {
            const std::vector<int>& lo = lowest_.back();
            const std::vector<int>& hi = highest_.back();
            std::vector<int> nextLow(n - 2 * width + 1), nextHigh(n - 2 * width + 1);
            for (size_t i = 0; i + 2 * width <= n; ++i) {
                nextLow[i] = std::min(lo[i], lo[i + width]);
                nextHigh[i] = std::max(hi[i], hi[i + width]);
            }
            lowest_.push_back(std::move(nextLow));
            highest_.push_back(std::move(nextHigh));
        }
        // exitsBefore_[l] counts the exit lines before line l, so the count in [from, to] is a
        // difference of two entries.
        exitsBefore_.assign(n + 1, 0);
        for (size_t l = 0; l < n; ++l)
            exitsBefore_[l + 1] = exitsBefore_[l] + (exits_.count(static_cast<int>(l)) ? 1 : 0);
    }

    // True when a line of [from, to] is an if, while, end or sleep, or jumps
    // to a line outside [from, to].
    bool WayOut(int from, int to) const
    {
        // Any if, while, end or sleep line inside the range counts as a way out.
        if (exitsBefore_[static_cast<size_t>(to) + 1] - exitsBefore_[static_cast<size_t>(from)] > 0)
            return true;
        size_t level = 0;
        while ((size_t{2} << level) <= static_cast<size_t>(to - from + 1))
            ++level;
        // Two windows of 2^level lines cover the range with overlap: for 3 to 9, seven lines give
        // level 2, so the windows are [3, 6] and [6, 9].
        const size_t a = static_cast<size_t>(from), b = static_cast<size_t>(to) + 1 - (size_t{1} << level);
        const int lowest = std::min(lowest_[level][a], lowest_[level][b]);
        const int highest = std::max(highest_[level][a], highest_[level][b]);
        return lowest < from || highest > to;
    }

    void Flow()
    {
        // while with no do before it (do and while pair like brackets).
        int firstGosub = INT32_MAX;
        for (const JUMP& j : jumps_)
            if (j.gosub)
                firstGosub = std::min(firstGosub, j.line);
        int open = 0;
        size_t d = 0, w = 0;
        // A count stands in for the loop stack; do lines are counted before while lines on the
        // same line.
        for (int l = 0; l < static_cast<int>(lines_.size()); ++l) {
            for (; d < dos_.size() && dos_[d] == l; ++d)
                ++open;
            for (; w < whiles_.size() && whiles_[w].first == l; ++w) {
                // An empty stack stops the player with code 1; another
                // marker on top (a gosub's) with code 15.
                if (open == 0)
                    Add(l, whiles_[w].second, true, "while-without-do", "while with no do before it",
                        firstGosub < l ? APPLET_WHILE_BEFORE_DO : APPLET_STACK_OVERFLOW);
                else
                    --open;
            }
        }
        // A return is only flagged when no line anywhere calls a gosub.
        if (!gosubs_)
            for (const auto& r : returns_)
                Add(r.first, r.second, false, "return-without-gosub", "return, but no gosub calls anything");
        // Lines after a goto or end that no label starts.
        for (int s : stops_) {
            // After each stop, the first non-empty line is warned unless it is a label, which a
            // jump may still reach.
            for (int l = s + 1; l < static_cast<int>(lines_.size()); ++l) {
                const std::string& c = lines_[static_cast<size_t>(l)].cleaned;
                if (!c.empty() && c[0] == ':')
                    break;
                if (!c.empty()) {
                    Add(l, 1, false, "unreachable", "nothing jumps to this line");
                    break;
                }
            }
        }
        // A goto statement back to a label, whose loop has no way out.
        for (const LABELUSE& use : usedLabels_) {
            const LINE& line = lines_[static_cast<size_t>(use.line)];
            // Only lines that begin with a goto call, in any letter case, are checked, and only
            // for backward targets.
            if (Lower(line.cleaned.substr(0, 5)) != "goto(")
                continue;
            const int target = Target(use.name);
            if (target >= 0 && target <= use.line && !WayOut(target, use.line))
                Add(use.line, use.column, false, "endless-loop",
                    "this loop has no way out but the saver ending (no if, while, end or sleep in it)");
        }
    }

    std::vector<FINDING> Filtered()
    {
        std::vector<FINDING> kept;
        std::map<std::pair<int, std::string>, bool> used;
        for (const FINDING& f : findings_) {
            const LINE& line = lines_[static_cast<size_t>(f.line - 1)];
            // A suppression matches a finding by line and code alike.
            if (line.ignore.count(f.code)) {
                used[{f.line, f.code}] = true;
                continue;
            }
            kept.push_back(f);
        }
        // Unused-suppression findings are added after the filtering, so they cannot be silenced
        // themselves.
        for (size_t l = 0; l < lines_.size(); ++l)
            for (const std::string& code : lines_[l].ignore)
                if (!used.count({static_cast<int>(l) + 1, code}))
                    kept.push_back(FINDING{static_cast<int>(l) + 1, Column(static_cast<int>(l), "lint:"), false,
                                           "unused-suppression", "nothing on this line is " + code, 0});
        // The stable sort keeps findings with the same line and column in the order they were
        // found.
        std::stable_sort(kept.begin(), kept.end(), [](const FINDING& a, const FINDING& b) {
            return a.line != b.line ? a.line < b.line : a.column < b.column;
        });
        return kept;
    }

    std::vector<LINE> lines_;
    std::vector<FINDING> findings_;
    std::vector<LABELUSE> declaredLabels_, usedLabels_;
    std::vector<VARIABLEUSE> variables_;
    struct JUMP {
        int line;
        bool gosub;
    };
    std::vector<JUMP> jumps_;
    std::vector<int> dos_, stops_;
    // Each entry is a pair of a 0-based line and a 1-based column.
    std::vector<std::pair<int, int>> whiles_, returns_;
    std::set<int> exits_;
    // Set by any gosub call and read by Flow to decide whether returns are flagged.
    bool gosubs_ = false;
    // Worked out once by Loops().
    std::map<uint32_t, int> firstLabel_;
    std::vector<int> looping_;
    std::vector<std::vector<int>> lowest_, highest_;
    std::vector<int> exitsBefore_;
};

}  // namespace

std::vector<FINDING> LintScript(const std::string& script) { return Linter(script).Run(); }

// Gives "file:line:column: error: message [code]", or "warning" in place of "error".
std::string FindingText(const std::string& file, const FINDING& f)
{
    return file + ":" + std::to_string(f.line) + ":" + std::to_string(f.column) + ": " +
           (f.error ? "error" : "warning") + ": " + f.message + " [" + f.code + "]";
}

// Entries are separated by ",\n ", string values go through JsonString, and the array ends with a
// newline.
std::string FindingsJson(const std::vector<std::pair<std::string, FINDING>>& findings)
{
    std::string out = "[";
    for (size_t i = 0; i < findings.size(); ++i) {
        const auto& [file, f] = findings[i];
        out += (i ? ",\n " : "") + std::string("{\"file\": ") + JsonString(file) + ", \"line\": " + std::to_string(f.line) +
               ", \"column\": " + std::to_string(f.column) + ", \"severity\": \"" + (f.error ? "error" : "warning") +
               "\", \"code\": " + JsonString(f.code) + ", \"message\": " + JsonString(f.message) + "}";
    }
    return out + "]\n";
}

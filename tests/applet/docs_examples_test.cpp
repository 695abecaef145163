// The scripts of the language's documentation run to their end without an
// error: every code block marked "applet" in docs/applet-language.md is one
// script.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "applet/applet_fixture.h"

namespace {

using namespace applet_fixture;

std::vector<std::string> DocumentedScripts()
{
    std::ifstream in(VISTREL_DOCS_DIR "/applet-language.md");
    std::vector<std::string> scripts;
    std::string line, script;
    bool inside = false;
    while (std::getline(in, line)) {
        if (!inside && line == "```applet") {
            inside = true;
        } else if (inside && line == "```") {
            scripts.push_back(script);
            script.clear();
            inside = false;
        } else if (inside) {
            script += line + "\n";
        }
    }
    return scripts;
}

TEST_F(Applet, DocumentedScriptsRunToTheirEnd)
{
    const std::vector<std::string> scripts = DocumentedScripts();
    ASSERT_GE(scripts.size(), 3u) << "the documentation's examples were not found";
    for (const std::string& script : scripts) {
        SCOPED_TRACE(script);
        EXPECT_EQ(StartAndRun(script), -1) << APPLETError(&applet);
        APPLETFreeApplet(&applet);
    }
}

}  // namespace

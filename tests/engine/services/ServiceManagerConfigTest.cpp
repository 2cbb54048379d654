/*
 * Checks how a service configuration is built from XML: filters are kept or dropped by defines,
 * includes are pulled in, repeated elements are merged and a remote configuration name is derived.
 * The filter table runs parsed text through Filter, while the file tests store documents with Put
 * and then build a ServiceManagerConfig over their folder. Most results are compared as the child
 * names returned by Children, so the order in which content is moved is checked along with what
 * survives.
 */
#include "engine/services/ServiceManagerConfig.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "ServicesTestSupport.h"
#include "engine/core/io/XmlDocument.h"

namespace {

using Gantry::ServiceManagerConfig;
using ServicesTesting::ServicesTest;

// Element names of the children, in order, joined by spaces.
std::string Children(pugi::xml_node node) {
    std::string out;
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
        // Text and comment nodes have an empty name in pugixml, so letting one through would add a
        // stray blank to the result.
        if (c.type() != pugi::node_element) continue;
        if (!out.empty()) out += ' ';
        out += c.name();
    }
    return out;
}

class ConfigTest : public ServicesTest {
protected:
    // Filters the root of the given text with the defines; the remaining child names.
    std::string Filter(const char* xml, ServiceManagerConfig::DefineMap defines) {
        ServiceManagerConfig config("none/", &defines);
        Gantry::XmlDocument doc;
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and
        // cannot be used in a function that returns a string.
        EXPECT_TRUE(doc.Parse(xml));
        // The tree is edited in place. Children then copies the names into a string, so nothing
        // returned points into doc once it is destroyed.
        config.ApplyFilters(doc.document_element());
        return Children(doc.document_element());
    }
    // The value is lower case on purpose: the table's 'IOS,android' row is accepted against it,
    // which shows that values match without regard to case.
    ServiceManagerConfig::DefineMap Ios() {
        return {{Gantry::AsciiString("platform"), Gantry::AsciiString("ios")}};
    }
};

TEST_F(ConfigTest, FilterTable) {
    struct Case {
        const char* xml;
        bool withDefines;
        const char* expected;
    } cases[] = {
        // No defines at all: every filter goes, with its content.
        {"<r><filter><a/></filter><b/></r>", false, "b"},
        // With defines, a filter without conditions is unwrapped, its content moved to the end.
        {"<r><filter><a/></filter><b/></r>", true, "b a"},
        // Attributes that are not defines, or are empty, neither accept nor reject.
        {"<r><filter other='x' platform=''><a/></filter></r>", true, "a"},
        {"<r><filter platform='IOS,android'><a/></filter></r>", true, "a"},
        {"<r><filter platform='android'><a/></filter><b/></r>", true, "b"},
        {"<r><filter platform='android, ios'><a/></filter></r>", true, ""},  // " ios" keeps its blank
        {"<r><filter platform=',,ios,'><a/></filter></r>", true, "a"},
        // Accepted content lands after the other children, in filter order.
        {"<r><filter><a/></filter><x/><filter><b/><!-- c --></filter><y/></r>", true, "x y a b"},
        // Nested in an accepted filter: evaluated in the next pass; in a rejected one: gone.
        {"<r><filter><filter platform='ios'><n/></filter><a/></filter></r>", true, "a n"},
        {"<r><filter platform='pc'><filter><n/></filter></filter><b/></r>", true, "b"},
    };
    for (const Case& c : cases) {
        ServiceManagerConfig::DefineMap defines;
        // Rows without defines pass the address of an empty map, not a null pointer. The map is
        // built afresh for each row, so no row can influence the next.
        if (c.withDefines) defines = Ios();
        EXPECT_EQ(Filter(c.xml, defines), c.expected) << c.xml;
    }
}

// The file's own build=debug define drives its filters: 'release' is rejected and 'DEBUG' is
// accepted. The last filter has no conditions, so it is unwrapped too, and its filterDefine lands
// at the end.
TEST_F(ConfigTest, ServiceManagerFileDefinesFiltersAndRemoteName) {
    Put("svc/ServiceManager.xml",
        "<serviceManager>"
        "  <filterDefine name='build' value='debug'/>"
        "  <filter build='release'><disableProvider provider='Provider_Release'/></filter>"
        "  <filter build='DEBUG'><remoteConfig value='cfg.from.filter'/></filter>"
        "  <filter><filterDefine name='late' value='x'/></filter>"
        "</serviceManager>");
    ServiceManagerConfig config("svc", nullptr);
    EXPECT_EQ(config.GetBasePath(), "svc/");
    EXPECT_EQ(Children(config.GetRootElement()), "filterDefine remoteConfig filterDefine");
    // A filterDefine that surfaces by unwrapping stays in the tree as an element but does not
    // become a define.
    EXPECT_EQ(config.GetDefines().count(Gantry::AsciiString("late")), 0u);
    // Saved and fetched copies both go by the dotted name.
    EXPECT_EQ(config.GetRemoteConfigName(), "cfg.from.filter.");
    // A null value stores nothing under the name: build is the one define left after this call.
    config.SetDefine("platform", nullptr);
    EXPECT_EQ(config.GetDefines().size(), 1u);
}

TEST_F(ConfigTest, RemoteNameIsTakenAsWritten) {
    Put("svc/ServiceManager.xml",
        "<serviceManager><remoteConfig value='$REMOTE_CONFIG_NAME'/></serviceManager>");
    setenv("TUNEMOOR_REMOTE_CONFIG_NAME", "cfg.deployed.test.", 1);
    ServiceManagerConfig config("svc/", nullptr);
    // The variable exists while the constructor runs, and the name still comes out as the literal
    // text plus a dot, so the constructor does not expand it. It is removed before the check to
    // keep it away from other tests.
    unsetenv("TUNEMOOR_REMOTE_CONFIG_NAME");
    EXPECT_EQ(config.GetRemoteConfigName(), "$REMOTE_CONFIG_NAME.");
}

// Reads the real data file from the source tree, so an edit there that gives this configuration a
// remote name or another platform value fails here.
TEST_F(ConfigTest, ShippedConfigurationNamesNoRemoteConfiguration) {
    Put("svc/ServiceManager.xml", ServicesTesting::ReadHostFile(std::string(TUNEMOOR_SOURCE_DIR) +
                                                                "/data/xml/services/ServiceManager.xml"));
    ServiceManagerConfig config("svc/", nullptr);
    EXPECT_EQ(config.GetDefines().at(Gantry::AsciiString("platform")), "linux");
    // An empty name stays empty; the closing dot is added to a name that has text.
    EXPECT_EQ(config.GetRemoteConfigName(), "");
}

TEST_F(ConfigTest, MissingFileLeavesTheConfigurationEmpty) {
    ServiceManagerConfig config("nothing-here\\", nullptr);
    // The base path is normalised even though no file is found: the trailing backslash becomes a
    // slash.
    EXPECT_EQ(config.GetBasePath(), "nothing-here/");
    EXPECT_FALSE(config.GetRootElement());
    EXPECT_TRUE(config.GetRemoteConfigName().IsEmpty());
    EXPECT_FALSE(config.HasRemoteConfig());
}

// Included children are appended at the end while the include elements stay in place. Paths are
// taken from the including file's folder, so 'B.xml' inside sub/A.xml is svc/sub/B.xml, and a
// backslash counts as a separator. An include without a file attribute adds nothing.
TEST_F(ConfigTest, ProviderDocumentsIncludesWithACycleGuard) {
    Put("svc/Provider_Self.xml", "<provider><a/><include file='Provider_Self.xml'/></provider>");
    Put("svc/Provider_Chain.xml", "<provider><own/><include file='sub\\A.xml'/></provider>");
    Put("svc/sub/A.xml", "<root><fromA/><include file='B.xml'/><include file='A.xml'/><include/></root>");
    Put("svc/sub/B.xml", "<root><fromB/><include file='../sub/A.xml'/></root>");
    ServiceManagerConfig config("svc/", nullptr);

    EXPECT_EQ(Children(config.LoadProviderDocument("Provider_Self")), "a include");
    // A's own children, then the include of B and B's children; A re-entered from B is skipped.
    EXPECT_EQ(Children(config.LoadProviderDocument("Provider_Chain")),
              "own include fromA include include include fromB include");
}

TEST_F(ConfigTest, ProviderDocumentFiltersMergesAndRetriesMissingFiles) {
    Put("svc/Provider_X.xml",
        "<provider>"
        "  <IPushService key='1'><a/></IPushService>"
        "  <IPushService><b/></IPushService>"
        "  <other/>"
        "  <filter platform='ios'><IPushService><c/></IPushService></filter>"
        "</provider>");
    ServiceManagerConfig config("svc/", nullptr);
    EXPECT_FALSE(config.GetProviderElement("Provider_Missing", "IPushService"));
    Put("svc/Provider_Missing.xml", "<provider><IPushService/></provider>");
    // A failed load must not be remembered, or the file stored in between would never be seen.
    EXPECT_TRUE(config.GetProviderElement("Provider_Missing", "IPushService"));  // tried again

    config.SetDefine("platform", "ios");  // defines set after start-up still apply
    pugi::xml_node push = config.GetProviderElement("Provider_X", "IPushService");
    ASSERT_TRUE(push);
    // The filter is unwrapped before merging, so c joins too: the element with key='1' holds a and
    // takes in b and then c from the two without attributes.
    EXPECT_EQ(Children(push), "a b c");
    EXPECT_EQ(Children(config.LoadProviderDocument("Provider_X")), "IPushService other");
    EXPECT_FALSE(config.GetProviderElement("Provider_X", "INothing"));
}

// The third e has no attributes and is folded into the e with id 2, not into the first e. Neither
// f has attributes, so there is no target and both stay apart.
TEST_F(ConfigTest, MergeTargetsTheLastElementWithAttributes) {
    Gantry::XmlDocument doc;
    ASSERT_TRUE(doc.Parse("<p><e><a/></e><e id='2'><b/></e><f/><e><c/></e><f><x/></f></p>"));
    ServiceManagerConfig::MergeDuplicateElements(doc.document_element());
    std::ostringstream out;
    // Raw format writes no indentation or line breaks, which lets the whole tree be compared as
    // one string.
    doc.document_element().print(out, "", pugi::format_raw);
    EXPECT_EQ(out.str(), "<p><e><a/></e><e id=\"2\"><b/><c/></e><f/><f><x/></f></p>");
}

}  // namespace

// The udev rule installed with the editor, read back: it matches the unit's
// hidraw node by the identifiers the editor claims the unit by, and nothing
// else, and gives the node to the user at the seat.

#include "link/UsbUnit.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace {

using tiro::link::kUnitProductId;
using tiro::link::kUnitUdevRule;
using tiro::link::kUnitVendorId;

struct Item {
    std::string key, op, value;
};

// The rules of a rules file: one line each (no continuations are used),
// items separated by commas, as KEY OP "VALUE".
std::vector<std::vector<Item>> ReadRules(const std::string& path) {
    std::ifstream in(path);
    EXPECT_TRUE(in.is_open()) << path;
    static const std::regex item(R"re(\s*([A-Za-z_]+(?:\{[^}]*\})?)\s*(==|!=|\+=|-=|:=|=)\s*"([^"]*)"\s*(,|$))re");
    std::vector<std::vector<Item>> rules;
    for (std::string line; std::getline(in, line);) {
        if (line.find_first_not_of(" \t") == std::string::npos || line[line.find_first_not_of(" \t")] == '#') continue;
        std::vector<Item> rule;
        std::string rest = line;
        std::smatch m;
        while (!rest.empty() && std::regex_search(rest, m, item, std::regex_constants::match_continuous)) {
            rule.push_back({m[1], m[2], m[3]});
            rest = m.suffix();
        }
        EXPECT_TRUE(rest.find_first_not_of(" \t") == std::string::npos) << "cannot read: " << line;
        rules.push_back(rule);
    }
    return rules;
}

std::string Hex4(unsigned v) {
    char text[8];
    std::snprintf(text, sizeof text, "%04x", v);
    return text;
}

// A device node as udev sees it: its own subsystem and the attributes of the
// devices above it (ATTRS searches them all).
struct Node {
    const char* what;
    std::string subsystem;
    std::map<std::string, std::string> parentAttributes;
    bool isUnit;
};

bool Matches(const std::vector<Item>& rule, const Node& node) {
    for (const Item& i : rule) {
        if (i.op != "==") continue;
        if (i.key == "SUBSYSTEM") {
            if (node.subsystem != i.value) return false;
        } else if (i.key.rfind("ATTRS{", 0) == 0) {
            const std::string name = i.key.substr(6, i.key.size() - 7);
            auto it = node.parentAttributes.find(name);
            if (it == node.parentAttributes.end() || it->second != i.value) return false;
        } else {
            ADD_FAILURE() << "a match key this test does not know: " << i.key;
            return false;
        }
    }
    return true;
}

TEST(UdevRule, MatchesTheUnitsHidrawNodeByItsIdentifiersAndGivesItToTheSeat) {
    const auto rules = ReadRules(std::string(TIRO_SOURCE_DIR) + "/packaging/" + kUnitUdevRule);
    ASSERT_EQ(rules.size(), 1u);
    const auto& rule = rules[0];

    std::map<std::string, std::string> matches, assigns;
    for (const Item& i : rule) (i.op == "==" ? matches : assigns)[i.key + i.op] = i.value;
    EXPECT_EQ(matches, (std::map<std::string, std::string>{{"SUBSYSTEM==", "hidraw"},
                                                           {"ATTRS{idVendor}==", Hex4(kUnitVendorId)},
                                                           {"ATTRS{idProduct}==", Hex4(kUnitProductId)}}));
    EXPECT_EQ(assigns, (std::map<std::string, std::string>{{"TAG+=", "uaccess"}}));

    const std::string vid = Hex4(kUnitVendorId), pid = Hex4(kUnitProductId);
    const Node nodes[] = {
        {"the unit's hidraw node", "hidraw", {{"idVendor", vid}, {"idProduct", pid}}, true},
        {"the unit's raw USB node", "usb", {{"idVendor", vid}, {"idProduct", pid}}, false},
        {"the unit's serial console, were it one", "tty", {{"idVendor", vid}, {"idProduct", pid}}, false},
        {"another product of the vendor", "hidraw", {{"idVendor", vid}, {"idProduct", Hex4(kUnitProductId + 1)}}, false},
        {"another vendor's product of that number", "hidraw", {{"idVendor", Hex4(kUnitVendorId + 1)}, {"idProduct", pid}}, false},
        {"a Bluetooth keyboard", "hidraw", {}, false},
    };
    for (const Node& node : nodes) EXPECT_EQ(Matches(rule, node), node.isUnit) << node.what;
}

} // namespace

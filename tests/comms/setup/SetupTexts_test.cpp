// Every text a setup page names has its English words: the rows' names of each family and setup kind, every
// entry of each choice list, and every text id Dialmark's code loads, shows or formats by its number.

#include "comms/setup/CParamLBObj.h"
#include "comms/devices/CReadSetupMRXC.h"
#include "comms/devices/CReadSetupMRXD.h"
#include "comms/setup/KvrParamRows.h"
#include "comms/setup/MrxcParamRows.h"
#include "comms/setup/MrxdParamRows.h"
#include "comms/shell/CResourceSource.h"
#include "tests/support/fxtest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <cctype>
#include <cstring>
#include <map>
#include <set>

namespace {

// A name as a person reads it: not empty, no bare placeholder or number.
void expectNamed(const std::string& shown, const std::string& where) {
    EXPECT_FALSE(shown.empty()) << where;
    EXPECT_NE(shown.find_first_not_of("0123456789.,-+ \t"), std::string::npos) << where << ": " << shown;
}

void expectRowsNamed(const ParamRows& rows, const std::string& page) {
    for (const auto& r : rows) {
        const std::string where = page + " row of parameter " + std::to_string(r->GetIndex());
        expectNamed(r->GetName(), where);
        for (const auto& option : ParamOptions(r->GetCode()))
            expectNamed(option, where + ", a choice of code " + std::to_string(r->GetCode()));
    }
}

} // namespace

TEST(SetupTexts, EveryRowOfEveryFamilyAndEveryChoiceHasItsName) {
    for (int type = 0; type < 16; ++type) {
        CReadSetupMRXD setup;
        setup.SetSetupType(type);
        MrxdParamRows rows;
        rows.SetSetup(setup);
        expectRowsNamed(rows.Rows(), "MRXD setup type " + std::to_string(type));
    }
    // With the alarms' variables on 33 (their second row renamed) and 10.
    for (double variable : {33.0, 10.0}) {
        CReadSetupMRXD setup;
        setup.SetSetupType(15);
        setup.SetParam(18, variable);
        setup.SetParam(22, variable);
        MrxdParamRows rows;
        rows.SetSetup(setup);
        for (const auto& r : rows.Rows())
            EXPECT_FALSE(r->GetName().empty()) << r->GetIndex();
    }
    CReadSetupMRXC mrxc;
    expectRowsNamed(MakeMrxcRows(mrxc), "MRXC");
    for (int version : {1, 3, 4, 6, 7, 11, 13, 15, 18, 20, 22, 30})
        for (const auto& d : KvrParamTable(version, std::nullopt))
            if (d.shown && d.code >= 0) {
                const std::string where = "KVR version " + std::to_string(version) + " text " + std::to_string(d.name);
                expectNamed(GetResourceSource()->LoadText(d.name), where);
                for (const auto& option : ParamOptions(d.code))
                    expectNamed(option, where + ", a choice of code " + std::to_string(d.code));
            }
}

TEST(SetupTexts, EveryTextIdTheCodeNamesHasItsEnglishWords) {
    // Calls that take a text id as their first argument, written as a number.
    const char* const calls[] = {"LoadText(", "LoadBytes(", "FormatText(", "text(", "box(", "message("};
    std::map<int, std::string> missing;
    size_t named = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(std::filesystem::path(FXTEST_SOURCE_DIR) / "comms")) {
        const auto ext = e.path().extension();
        if (ext != ".cpp" && ext != ".h") continue;
        const std::string source = fxtest::readText(e.path());
        for (const char* call : calls)
            for (size_t at = source.find(call); at != std::string::npos; at = source.find(call, at + 1)) {
                if (at > 0 && (std::isalnum(static_cast<unsigned char>(source[at - 1])) || source[at - 1] == '_'))
                    continue; // another function whose name ends so
                size_t digits = at + std::strlen(call), end = digits;
                while (end < source.size() && std::isdigit(static_cast<unsigned char>(source[end]))) ++end;
                if (end == digits || end - digits > 6 || (source[end] != ',' && source[end] != ')')) continue;
                const int id = std::stoi(source.substr(digits, end - digits));
                if (id < 100) continue; // dialog control and button numbers, not texts
                ++named;
                if (GetResourceSource()->LoadText(id).empty()) missing.emplace(id, e.path().filename().string());
            }
    }
    EXPECT_GT(named, 200u);
    for (const auto& [id, file] : missing) ADD_FAILURE() << "text " << id << " (" << file << ") has no English words";
}

/*
 * Keeps a device's parameter block as a tree of names, values and nested blocks, and creates the
 * object for a device family. Load and Save walk that tree recursively in file order. Families
 * register a factory under their text id, and CreateSetupDevice finds the id by comparing names.
 */
#include "comms/shell/CSetupDevice.h"

#include "comms/shell/CCfgFile.h"
#include "comms/shell/CResourceSource.h"

#include <map>
#include <mutex>

namespace {

struct Registry {
    std::mutex mutex;
    std::map<int, SetupDeviceFactory> factories;
};

Registry& registry() {
    // A local static is built on first use, so registrations made during static initialisation
    // find it ready.
    static Registry r;
    return r;
}

} // namespace

CSetupDevice::CSetupDevice() = default;
CSetupDevice::~CSetupDevice() = default;

bool CSetupDevice::readItems(CCfgFile& file, std::vector<Item>& items) {
    while (file.ReadNext()) {
        switch (file.TokenKind()) {
        case CfgTokenEndBlock:
            return true;
        case CfgTokenBeginBlock: {
            // The nested call consumes tokens up to its own closing brace. An unfinished block is
            // still stored before false is passed up, which keeps what was read.
            Item block{file.Name(), {}, {}, true};
            const bool closed = readItems(file, block.children);
            items.push_back(std::move(block));
            if (!closed)
                return false;
            break;
        }
        case CfgTokenKeyValue:
            items.push_back({file.Name(), file.Value(), {}, false});
            break;
        default: // a name alone carries nothing
            break;
        }
    }
    return false;
}

void CSetupDevice::writeItems(CCfgFile& file, const std::vector<Item>& items) {
    for (const auto& item : items) {
        if (item.block) {
            file.BeginBlock(item.name);
            writeItems(file, item.children);
            file.EndBlock();
        } else {
            file.WriteString(item.name, item.value);
        }
    }
}

bool CSetupDevice::Save(CCfgFile& file) const {
    if (!file.BeginBlock(kSpecificDeviceParams))
        return false;
    writeItems(file, items_);
    return file.EndBlock();
}

bool CSetupDevice::Load(CCfgFile& file) {
    // Earlier items are replaced, not merged. Unlike Save, which opens the block itself, this
    // expects the opening token to be consumed already.
    items_.clear();
    return readItems(file, items_);
}

void RegisterSetupDevice(int familyTextId, SetupDeviceFactory factory) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    // A second registration for the same id replaces the first.
    r.factories[familyTextId] = std::move(factory);
}

std::unique_ptr<CSetupDevice> CreateSetupDevice(std::string_view familyName) {
    const CResourceSource* texts = GetResourceSource();
    SetupDeviceFactory factory;
    for (int id : {6000, 6004, 6002, 6001}) {
        // Compared as Windows-1252 bytes, the form the name comes in; the texts follow the
        // language currently loaded.
        if (texts->LoadBytes(id) != familyName)
            continue;
        auto& r = registry();
        std::lock_guard lock(r.mutex);
        // The factory is copied under the lock and run after it is released, so it may use the
        // registry itself.
        if (auto it = r.factories.find(id); it != r.factories.end())
            factory = it->second;
        break;
    }
    // No match, no registered factory and a factory that returns null all end in the base object,
    // so the result is never null.
    if (factory)
        if (auto made = factory())
            return made;
    return std::make_unique<CSetupDevice>();
}

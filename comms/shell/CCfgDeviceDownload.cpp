/*
 * Keeps one device's download settings and moves them to and from its block in the settings file.
 * Save writes every field; Load takes the keys in whatever order they come, and a field whose key
 * is missing keeps the value the object had, which on a new one is the default. The GUID follows
 * its own rule: each new object draws one, Copy leaves the target's in place, and Load replaces a
 * zero one.
 */
#include "comms/shell/CCfgDeviceDownload.h"

#include "comms/shell/CCfgFile.h"
#include "comms/shell/CHistoricFile.h"

#include "platform/files.h"
#include "platform/strings.h"

CCfgDeviceDownload::CCfgDeviceDownload() : guid_(NewGuid()) {}

CCfgDeviceDownload::~CCfgDeviceDownload() = default;

void CCfgDeviceDownload::SetDownLoadType(int type) {
    if (type < 4)
        downLoadType_ = type;
}

void CCfgDeviceDownload::Copy(const CCfgDeviceDownload& o) {
    // The whole-object assignment overwrites the GUID too, so it is put aside first and set back
    // afterwards.
    const Guid keep = guid_;
    *this = o;
    guid_ = keep;
}

bool CCfgDeviceDownload::Save(CCfgFile& f) const {
    f.BeginBlock("DownLoadParams");
    f.WriteString("SavePath", savePath_);
    // The flags are ints: any value but 0 is written as "T" and loads as 1, so 5 comes back as 1.
    f.WriteBool("AutomaticDownLoad", automaticDownLoad_ != 0);
    f.WriteBool("GroupWeekly", groupWeekly_ != 0);
    f.WriteInt("Interval1", interval1_);
    f.WriteInt("Interval2", interval2_);
    f.WriteInt("DownLoadType", downLoadType_);
    f.WriteInt("DownLoadValue", downLoadValue_);
    f.WriteInt("Retries", retries_);
    f.WriteString("Identifier", identifier_);
    f.WriteBool("Sincronize", sincronize_ != 0);
    f.WriteBool("SaveWritePassword", saveWritePassword_ != 0);
    f.WriteInt("FilesToDownload", filesToDownload_);
    f.WriteString("GUID", GuidToString(guid_));
    f.EndBlock();
    return true;
}

// ".." is refused anywhere, so "A..B" fails while "A.B" and an empty identifier pass.
bool IsSafeIdentifier(std::string_view id) {
    return id.find_first_of("/\\:") == std::string_view::npos && id.find("..") == std::string_view::npos;
}

bool CCfgDeviceDownload::Load(CCfgFile& f) {
    auto flag = [&f](int& field) {
        bool b = false;
        f.GetBool(b);
        field = b ? 1 : 0;
    };
    const bool closed = f.ReadBlockKeys([&] {
        int v = 0;
        if (f.IsKey("SavePath")) {
            savePath_ = fx::files::fromStored(f.GetString(512));
        } else if (f.IsKey("AutomaticDownLoad")) {
            flag(automaticDownLoad_);
        } else if (f.IsKey("GroupWeekly")) {
            flag(groupWeekly_);
        } else if (f.IsKey("Sincronize")) {
            flag(sincronize_);
        } else if (f.IsKey("SaveWritePassword")) {
            flag(saveWritePassword_);
        } else if (f.IsKey("GUID")) {
            guid_ = GuidFromString(f.GetString(512));
        } else if (f.IsKey("Retries")) {
            f.GetInt(v);
            // Same cap as SetRetries: a stored 9 loads as 6.
            retries_ = v > 6 ? 6 : v;
        } else if (f.IsKey("Interval1")) {
            f.GetInt(interval1_);
        } else if (f.IsKey("Interval2")) {
            f.GetInt(interval2_);
        } else if (f.IsKey("DownLoadType")) {
            f.GetInt(downLoadType_);
        } else if (f.IsKey("DownLoadValue")) {
            f.GetInt(downLoadValue_);
        } else if (f.IsKey("FilesToDownload")) {
            f.GetInt(filesToDownload_);
        } else if (f.IsKey("Identifier")) {
            // Cut to 7 characters before the check, so what is tested is exactly what is kept.
            const std::string id = f.GetString(8);
            if (IsSafeIdentifier(id)) {
                identifier_ = id;
            } else {
                identifier_.clear();
                LogNote("DIALMARK.CFG: the identifier \"" + fx::strings::cp1252ToUtf8(id) +
                        "\" names no file of its own and is left empty");
            }
        }
    });
    // On a new object a block without the key passes this test, as the constructor's GUID still
    // stands.
    if (guid_.isZero()) {
        // A GUID shared by two devices would mix their registry values and files.
        guid_ = NewGuid();
        LogNote("DIALMARK.CFG: a device without a valid GUID gets the new GUID " + GuidToString(guid_));
    }
    return closed;
}

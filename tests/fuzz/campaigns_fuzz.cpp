// libFuzzer harness of the portable recorders' campaign files: any bytes as campaigns.ini, as the
// classification lists and as one campaign's text; what parses is composed again and must parse back.
#include "portables/link/campaigns.h"
#include "tests/fuzz/support.h"

#include <cstdlib>
#include <string_view>

using namespace fieldkit;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    fxfuzz::sink = fxfuzz::sink + CampaignFileLines(bytes).size();
    CampaignTexts texts;
    if (ParseCampaignsFile(bytes, texts)) {
        CampaignTexts again;
        if (!ParseCampaignsFile(CampaignsFile(texts), again))
            std::abort();
    }
    Classification lists;
    if (!ParseClassification(bytes, lists) && !ParseClassification(DefaultClassification(), lists))
        std::abort();
    CampaignFields fields;
    if (ParseCampaignText(bytes, lists, fields)) {
        fxfuzz::sink = fxfuzz::sink + static_cast<size_t>(WrongDigitField(fields));
        fxfuzz::sink = fxfuzz::sink + CampaignRecord(ComposeCampaign(fields, lists)).size();
    }
    fxfuzz::sink = fxfuzz::sink + CodeAfterColon(bytes).size() + CodeBeforeColon(bytes).size();
    return 0;
}

/*
 * Supplies the id-to-text pairs that label the norm editor and the nominal voltage dialog, as one
 * constant list that a library's string table can take in; textosFormularios() joins it with the
 * other lists of the quality forms.
 */
#include "views/quality/forms/TextosNormas.h"

namespace fx::quality {

// Four ids carry the same text, "Mark registers with events", and each needs its entry because a
// text is listed by id. The unit "V" (50517) is here while uV, mV, kV and MV are in
// textosValores(), so the full run of units needs both lists.
const std::vector<fx::strings::Entry>& textosNormas() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid and repeated calls give the same vector.
    static const std::vector<fx::strings::Entry> t = {
        {kTxtError, "Error"},
        {kTxtAviso, "Warning"},
        {kTxtAceptar, "&OK"},
        {kTxtCancelar, "&Cancel"},
        {30600, "% Of voltage to OK"},
        {30601, "- % Of minimum voltage"},
        {30602, "+ % Of maximum voltage"},
        {30603, "Nominal voltage"},
        {30605, "Voltage quality"},
        {30619, "Flicker quality"},
        {30620, "% Of flicker OK"},
        {30621, "Plt maximum"},
        {30622, "Plt window"},
        {30629, "Harmonic quality"},
        {30630, "% Of harmonic OK"},
        {30641, "- %V marked"},
        {30642, "+ %V marked"},
        {30643, "Marked"},
        {30646, "Mark registers with events"},
        {30664, "Order by harmonic"},
        {30665, "Order by phase"},
        {30673, "Name"},
        {30674, "New norm"},
        {30675, "Modify norm"},
        {30676, "Unbalance quality"},
        {30677, "% For unbalance OK"},
        {30678, "Unbalance threshold (%)"},
        {30679, "Mark registers with events"},
        {kTxtNormaDanyada, "Norm file is missing or incorrect"},
        {30692, "Force nominal voltage"},
        {30704, "Mark registers with events"},
        {30705, "Mark registers with events"},
        {kTxtTensionInvalida, "Forced voltage is not a valid number"},
        {30707, "Different voltages found"},
        {30708, "Voltages found in files"},
        {30709, "Forced voltage"},
        {30714, "Description"},
        {kTxtCamposVacios, "There are empty fields"},
        {kTxtMinimoExterior, "- % of minimum voltage must be lower than - %V ignored"},
        {kTxtMaximoExterior, "+ % of maximum voltage must be lower than + %V ignored"},
        {50517, "V"},
    };
    return t;
}

} // namespace fx::quality

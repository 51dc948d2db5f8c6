/*
 * Checks how a TSYExcepcion ends up in front of the user. The first tests go through
 * componerAviso, which turns the exception's fields into a caption and a text without showing
 * anything. The later ones use a message recorder to see which boxes MostrarExcepcion raises, and
 * how protegido runs a callable and turns a thrown exception into a box and a false result. Texts
 * are compared character by character, so their spelling, blanks and line ends are part of what is
 * fixed here.
 */
#include "main/excepciones.h"

#include "platform/messages.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace fx::fluxara;

namespace {
// Only the category and the text vary. The other arguments are fixed so that the full listing can
// be predicted: 7 comes out as IdObj, "Rekord" as the DLL name, "MNEMO" before the comma and
// "Cargar" as the function.
TSYExcepcion excepcion(int categoria, const char* texto = "ERR") {
    return TSYExcepcion(7, "Rekord", "STD driver", categoria, "MNEMO", texto, "Cargar");
}
} // namespace

TEST(MostrarExcepcion, CaptionAndAdviceByCategory) {
    struct Caso {
        int categoria;
        const char* titulo;
        const char* texto;
    };
    // Categories 9 and 13 share a caption but not their advice, and the advice of 13 has no final
    // line end. Category 14 adds nothing to the text.
    const Caso casos[] = {
        {1, "Error of communications", "ERR\n You must check the connection with the dispositive\n"},
        {2, "Error of communications", "ERR\n You must check the connection with the dispositive\n"},
        {4, "Error of communications", "ERR\n You must check the connection with the dispositive\n"},
        {5, "Error of communications", "ERR\n You must check the connection with the dispositive\n"},
        {6, "Error of communications", "ERR\n You must check the connection with the dispositive\n"},
        {3, "Advice of commands", "ERR\n No supported command\n It can not do this operation on this object\n"},
        {7, "Error of commands",
         "ERR\n There is a problem of driver's versions\n You have to check if you have got adequate versions\n"},
        {8, "Memory error", "ERR\n You check recourses of your computer\n"},
        {9, "Error of files",
         "ERR\n Access problems at files\n Youmust be sure that they exist or they are accesible\n"},
        {10, "Error of protocols", "ERR\n You check that systems which communicate use the same protocol\n"},
        {13, "Error of files", "ERR\n You check the integrity of files"},
        {14, "Error", "ERR"},
    };
    for (const Caso& c : casos) {
        AvisoExcepcion a = componerAviso(excepcion(c.categoria));
        EXPECT_TRUE(a.mostrar) << c.categoria;
        EXPECT_EQ(a.titulo, c.titulo) << c.categoria;
        EXPECT_EQ(a.texto, c.texto) << c.categoria;
    }
}

TEST(MostrarExcepcion, OtherCategoriesShowEveryField) {
    // These are gaps between the known categories and values outside them. The number is printed
    // with its sign, so -5 gives "Code Error= -5".
    for (int categoria : {0, 11, 12, 1000, -5}) {
        AvisoExcepcion a = componerAviso(excepcion(categoria));
        EXPECT_EQ(a.titulo, "Unknown error");
        EXPECT_EQ(a.texto, "IdObj= 7\nName DLL= Rekord\n Description DLL= STD driver\n Code Error= " +
                               std::to_string(categoria) +
                               "\nFunction name= Cargar\n Description error= MNEMO,ERR");
    }
}

TEST(MostrarExcepcion, MonitorServerWithoutViewersShell) {
    // This constructor takes no object, description or mnemonic, so the listing shows -1, an empty
    // description and nothing before the comma.
    TSYExcepcion e("Lensdock.qlx", 12,
                   "IT FAILS DLL: It can't acces to dll\n There is no possible continue execution\n",
                   "Creator of SMonitors");
    AvisoExcepcion a = componerAviso(e);
    EXPECT_EQ(a.titulo, "Unknown error");
    EXPECT_EQ(a.texto, "IdObj= -1\nName DLL= Lensdock.qlx\n Description DLL= \n Code Error= 12\n"
                       "Function name= Creator of SMonitors\n Description error= ,IT FAILS DLL: It can't acces "
                       "to dll\n There is no possible continue execution\n");
}

TEST(MostrarExcepcion, FileErrorOfTheTextExport) {
    AvisoExcepcion a = componerAviso(excepcion(9, "ERROR OF FILES: I can not write at disk"));
    EXPECT_EQ(a.titulo, "Error of files");
    EXPECT_EQ(a.texto, "ERROR OF FILES: I can not write at disk\n Access problems at files\n Youmust be sure "
                       "that they exist or they are accesible\n");
}

TEST(MostrarExcepcion, OneWarningBoxWithOkAndNoneForCategory100) {
    fx::messages::Recorder grabadora(fx::messages::Answer::Ok);
    MostrarExcepcion(excepcion(100));
    // Category 100 leaves the list empty, so entry 0 below belongs to category 8.
    EXPECT_TRUE(grabadora.messages.empty());
    MostrarExcepcion(excepcion(8));
    ASSERT_EQ(grabadora.messages.size(), 1u);
    EXPECT_EQ(grabadora.messages[0].caption, "Memory error");
    EXPECT_EQ(grabadora.messages[0].kind, fx::messages::Kind::Warning);
    EXPECT_EQ(grabadora.messages[0].buttons, fx::messages::Buttons::Ok);
}

TEST(Protegido, CatchesTheExceptionByValueAndAsPointerOnly) {
    fx::messages::Recorder grabadora(fx::messages::Answer::Ok);
    bool despues = false;
    EXPECT_TRUE(protegido([&] { despues = true; }));
    EXPECT_TRUE(despues);
    EXPECT_FALSE(protegido([] { TSYExcepcion::LanzarExcepcion("Rekord", 9, "por valor", "f"); }));
    // A handler for the object does not match a thrown pointer, so this form needs its own.
    EXPECT_FALSE(protegido([] { throw new TSYExcepcion("Rekord", 13, "por puntero", "f"); }));
    EXPECT_FALSE(protegido([] { TSYExcepcion::LanzarExcepcion("Rekord", 100, "callado", "f"); }));
    // Three calls returned false but only two boxes appear: category 100 is caught without being
    // shown.
    ASSERT_EQ(grabadora.messages.size(), 2u);
    EXPECT_EQ(grabadora.messages[0].text.rfind("por valor", 0), 0u);
    EXPECT_EQ(grabadora.messages[1].text.rfind("por puntero", 0), 0u);
    // Other exception types pass through protegido to the caller.
    EXPECT_THROW(protegido([] { throw std::runtime_error("ajena"); }), std::runtime_error);
}

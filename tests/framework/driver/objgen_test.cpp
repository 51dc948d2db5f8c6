// Reference counts, handles, alias and description, date texts and strings of the plug-in object.
#include "tests/framework/driver/prueba.h"

#include "framework/values/TValor.h"
#include "framework/values/TValorMultiple.h"
#include "platform/strings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Exercises what DrivPrueba inherits as an object, mostly with tables of cases that run in one
// loop. The handle tests share one pattern: store the handle somewhere, check that it resolves to
// the driver, destroy the driver and check that the same stored number now resolves to null. The
// text tests work at the limits, where a text just fits, is cut, or is not written at all.
TEST(ObjGenReferencias, EveryDecRefAnswersWhetherItDroppedTheLastReference)
{
    // 'I' is IncRef, 'D' is DecRef; the answers of the DecRefs in order.
    struct Caso {
        const char* pasos;
        std::vector<bool> respuestas;
    };
    // A new object already holds one reference, so a single D drops the last. In "IDIDD" the count
    // goes 2, 1, 2, 1, 0, and only the final D answers true.
    const Caso casos[] = {
        {"D", {true}},
        {"ID", {false}},
        {"IDD", {false, true}},
        {"IIDDD", {false, false, true}},
        {"IDIDD", {false, false, true}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.pasos);
        auto* o = new DrivPrueba;
        std::vector<bool> respuestas;
        for (const char* p = c.pasos; *p; ++p) {
            if (*p == 'I')
                o->IncRef();
            else
                respuestas.push_back(o->DecRef());
        }
        EXPECT_EQ(respuestas, c.respuestas);
        // DecRef only reports and never deletes, so the test deletes the object itself, also after
        // "ID", which leaves one reference.
        delete o;
    }
}

TEST(ObjGenHandles, AreUniquePositiveAndResolveOnlyWhileTheObjectLives)
{
    auto a = std::make_unique<DrivPrueba>();
    auto b = std::make_unique<DrivPrueba>();
    EXPECT_GT(a->handle(), 0);
    EXPECT_NE(a->handle(), b->handle());
    EXPECT_EQ(ObjGen::fromHandle(a->handle()), a.get());
    EXPECT_EQ(DrivFlex::fromHandle(b->handle()), b.get());
    EXPECT_EQ(ObjGen::fromHandle(0), nullptr);
    EXPECT_EQ(ObjGen::fromHandle(-a->handle()), nullptr);

    // Kept in a variable because the object can no longer be asked once it is gone.
    const int32_t h = a->handle();
    a.reset();
    EXPECT_EQ(ObjGen::fromHandle(h), nullptr);
    EXPECT_EQ(DrivFlex::fromHandle(h), nullptr);
}

TEST(ObjGenHandles, TravelInValuesOfType240)
{
    auto driver = std::make_unique<DrivPrueba>();

    TValor v;
    fx::enterObject(&v, driver.get());
    EXPECT_EQ(v.DameTipo(), 240);
    int tamanyo = 0, numero = 0;
    v.DameTamanyo(&tamanyo, &numero);
    // The value holds the four-byte handle, not a pointer.
    EXPECT_EQ(tamanyo, 4);
    EXPECT_EQ(numero, 1);
    int32_t guardado;
    std::memcpy(&guardado, v.DamePuntero(), 4);
    EXPECT_EQ(guardado, driver->handle());
    EXPECT_EQ(fx::objectOf(&v), driver.get());
    EXPECT_EQ(fx::driverOf(&v), driver.get());

    // Into a result list: appended, and read through the cursor.
    TValorMultiple lista;
    // A null object still takes up an entry, so the list has two and position 0 reads back as
    // null.
    fx::enterObject(&lista, nullptr);
    fx::enterObject(&lista, driver.get());
    ASSERT_EQ(lista.ObtNumArrays(), 2);
    lista.Posicionar(0);
    EXPECT_EQ(fx::objectOf(&lista), nullptr);
    lista.Posicionar(1);
    EXPECT_EQ(fx::driverOf(&lista), driver.get());

    // Not an object: another type, or too short to hold a handle.
    const int32_t h = driver->handle();
    // Both values begin with bytes of a live handle, so only the type or the size can account for
    // the null.
    const TValor entero(&h, 4, 1, TIPO_ENTERO);
    const TValor corto(&h, 2, 1, TIPO_OBJETO);
    EXPECT_EQ(fx::objectOf(&entero), nullptr);
    EXPECT_EQ(fx::objectOf(&corto), nullptr);
    EXPECT_EQ(fx::objectOf(nullptr), nullptr);

    driver.reset();
    // The value still holds the old number; it is looked up again on each read, so a dead driver
    // gives null and not a dangling pointer.
    EXPECT_EQ(fx::objectOf(&v), nullptr);
}

TEST(ObjGenHandles, TravelInViewEntries)
{
    auto driver = std::make_unique<DrivPrueba>();
    TValorMultiple entradas;
    // The driver's handle is the third word. The second entry stops after two words and so has
    // none.
    fx::enterWords(&entradas, {7, 3, driver->handle(), 2, 10});
    fx::enterWords(&entradas, {1, 2});
    entradas.Posicionar(0);
    const auto palabras = fx::wordsOf(&entradas);
    EXPECT_EQ(palabras, (std::vector<int32_t>{7, 3, driver->handle(), 2, 10}));
    EXPECT_EQ(entradas.DameTipo(), TIPO_ENTERO);
    EXPECT_EQ(fx::entryDriver(palabras), driver.get());

    entradas.Posicionar(1);
    EXPECT_EQ(fx::entryDriver(fx::wordsOf(&entradas)), nullptr); // no driver word

    // Long enough to hold a word, so it is the type that makes the answer empty.
    const TValor texto("abcd", 1, 5, TIPO_TEXTO);
    EXPECT_TRUE(fx::wordsOf(&texto).empty());

    driver.reset();
    EXPECT_EQ(fx::entryDriver(palabras), nullptr);
}

TEST(ObjGenTextos, AliasAndDescriptionKeepAtMost255Characters)
{
    DrivPrueba o;
    EXPECT_EQ(o.Alias(), "");
    o.SetAlias(std::string(300, 'a').c_str());
    EXPECT_EQ(o.Alias(), std::string(255, 'a'));
    o.SetAlias(nullptr);
    EXPECT_EQ(o.Alias(), "");

    o.SetDescripcion(std::string(255, 'd').c_str());
    EXPECT_EQ(o.Descripcion(), std::string(255, 'd'));
    // The limit from both sides: 255 characters are kept whole, and of 256 the last is dropped.
    o.SetDescripcion(std::string(256, 'd').c_str());
    EXPECT_EQ(o.Descripcion(), std::string(255, 'd'));
    o.SetDescripcion(nullptr);
    EXPECT_EQ(o.Descripcion(), "");

    // Characters, not bytes: a two-byte letter is never split.
    std::string largo;
    for (int i = 0; i < 300; ++i)
        largo += "\xC3\xA9";
    o.SetAlias(largo.c_str());
    // 255 letters of two bytes each make 510 bytes, from an input of 600.
    EXPECT_EQ(o.Alias(), largo.substr(0, 510));
}

TEST(ObjGenTextos, FechaArrayWritesOnlyInsideTheBuffer)
{
    struct Caso {
        std::vector<int32_t> elementos;
        int longitud;
        const char* texto; // null: nothing written
    };
    // Each element needs three bytes, two digits and a separator or the terminator: six need 18,
    // and 17 leaves the buffer untouched. A seventh element is never printed but still counts, so
    // 21 is needed for the same text. An empty array needs one byte, for the terminator.
    const Caso casos[] = {
        {{5, 3, 4, 9, 7, 0}, 18, "05/03/04 09:07:00"},
        {{5, 3, 4, 9, 7, 0}, 17, nullptr},
        {{5, 3, 4, 9, 7, 0, 8}, 21, "05/03/04 09:07:00"},
        {{5, 3, 4, 9, 7, 0, 8}, 20, nullptr},
        {{5, 3, 4, 9, 7}, 15, "05/03/04 09:07"},
        {{5, 3, 4, 9}, 12, "05/03/04 09"},
        {{5, 3, 4}, 9, "05/03/04"},
        {{5, 3, 4}, 8, nullptr},
        {{31, 12}, 6, "31/12"},
        {{1}, 3, "01"},
        {{}, 1, ""},
        {{5, 3, 4}, 0, nullptr},
    };
    DrivPrueba o;
    for (const auto& c : casos) {
        SCOPED_TRACE(testing::Message() << c.elementos.size() << " elements into " << c.longitud);
        // An empty vector may answer a null data(), so an empty literal takes its place with a
        // count of 0.
        TValor valor(c.elementos.data() ? static_cast<const void*>(c.elementos.data()) : "", 4,
                     static_cast<int>(c.elementos.size()), TIPO_ENTERO);
        char buffer[32];
        // The filler reveals writes: an X still in the first byte means that no text was started,
        // and the bytes from longitud on must all keep theirs.
        std::memset(buffer, 'X', sizeof buffer);
        o.FechaArray(&valor, buffer, c.longitud);
        if (c.texto) {
            EXPECT_STREQ(buffer, c.texto);
        } else {
            EXPECT_EQ(buffer[0], 'X');
        }
        for (size_t i = c.longitud; i < sizeof buffer; ++i)
            ASSERT_EQ(buffer[i], 'X') << "written at " << i;
    }
}

TEST(ObjGenTextos, TomarStringLoadsFromTheGivenTableOrTheFrameworksOwn)
{
    static const fx::strings::Entry kTextos[] = {{7, "siete"}};
    const std::string largo(300, 'x');
    // The entry holds a bare pointer into largo, which therefore has to outlive the table.
    const fx::strings::Entry kLargo[] = {{1, largo.c_str()}};
    const fx::strings::Table tabla("prueba.qlx", kTextos);
    const fx::strings::Table tablaLarga("largo.qlx", kLargo);

    DrivPrueba o;
    EXPECT_EQ(o.TomarString(&tabla, 7), "siete");
    EXPECT_EQ(o.TomarString(&tabla, 99), "");
    // The cut comes at 256 here, one more than for alias and description.
    EXPECT_EQ(o.TomarString(&tablaLarga, 1), std::string(256, 'x'));
    EXPECT_EQ(o.TomarString(nullptr, 30003), "INVALID PARAMETERS: It fails parameters");
    EXPECT_EQ(o.TomarString(nullptr, 0), ""); // the framework has no name string
    EXPECT_EQ(o.TomarString(nullptr, 20010), "Destroyer of ObjGen");
    // Texts are compared character by character, so the trailing space here and the newlines below
    // belong to them.
    EXPECT_EQ(o.TomarString(nullptr, 40003), "CORRUPT FILE: Data of configuration's file are not valids ");
    EXPECT_EQ(o.TomarString(nullptr, 30500),
              "IT FAILS DLL: It can't acces to dll\n There is no possible continue execution\n");
}

} // namespace

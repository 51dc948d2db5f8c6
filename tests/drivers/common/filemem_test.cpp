// The field readers of the in-memory file base.
#include "drivers/common/TFileMem.h"
#include "drivers/common/filebytes.h"
#include "framework/values/TValor.h"
#include "tests/support/fxtest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

TEST(FileMem, Entero32MarksMissingValues) {
    struct Caso {
        uint8_t b[4];
        int32_t valor;
    };
    for (const auto& c : {Caso{{0x7F, 0xFF, 0xFF, 0xFF}, 0}, Caso{{0x80, 0x00, 0x00, 0x00}, 0},
                          Caso{{0x7F, 0x00, 0x00, 0x01}, 0}, Caso{{0x80, 0x12, 0x34, 0x56}, 0},
                          Caso{{0x00, 0x00, 0x01, 0xF4}, 500}, Caso{{0xFF, 0xFF, 0xFF, 0xFE}, -2},
                          Caso{{0x7E, 0xFF, 0xFF, 0xFF}, 0x7EFFFFFF}})
        EXPECT_EQ(TFileMem::LeerEntero32(c.b), c.valor);
}

TEST(FileMem, Entero16IsUnsigned) {
    const uint8_t b[] = {0xFF, 0xFE, 0x80, 0x00};
    EXPECT_EQ(TFileMem::LeerEntero16(b), 65534);
    EXPECT_EQ(TFileMem::LeerEntero16(b + 2), 32768);
}

TEST(FileMem, AvanzarPosicionBySizeTimesCount) {
    char texto[19] = "eighteen bytes ...";
    TValor v(texto, 1, 19, TIPO_TEXTO);
    EXPECT_EQ(TFileMem::AvanzarPosicion(&v, 100), 119);
    int32_t dos[2] = {1, 2};
    TValor w(dos, 4, 2, TIPO_ENTERO);
    EXPECT_EQ(TFileMem::AvanzarPosicion(&w, 0), 8);
}

TEST(FileMem, InputFileReadsWithinTheFile) {
    fxtest::TempDir dir;
    fxtest::writeFile(dir / "f", {1, 2, 3, 4, 5});
    fx::filebase::OpenError e;
    auto f = fx::filebase::InputFile::open((dir / "f").string(), e);
    ASSERT_EQ(e, fx::filebase::OpenError::None);
    EXPECT_EQ(f.size(), 5u);
    uint8_t b[8] = {};
    EXPECT_EQ(f.readAt(3, b, 8), 2u);
    EXPECT_EQ(b[0], 4);
    EXPECT_EQ(f.readAt(9, b, 8), 0u);
    fx::filebase::Bytes all;
    ASSERT_TRUE(f.readAll(all));
    EXPECT_EQ(all.size, 5u);
    EXPECT_EQ(all.data[4], 5);
    EXPECT_TRUE(f.close());

    fx::filebase::InputFile::open((dir / "none").string(), e);
    EXPECT_EQ(e, fx::filebase::OpenError::NotFound);
    fx::filebase::InputFile::open(dir.path().string(), e);
    EXPECT_EQ(e, fx::filebase::OpenError::AccessDenied);
}

namespace {
// A file "big" of n bytes that differ from their neighbours, opened.
std::vector<uint8_t> ficheroGrande(const fxtest::TempDir& dir, size_t n, fx::filebase::InputFile& f) {
    std::vector<uint8_t> bytes(n);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i * 2654435761u >> 24);
    fxtest::writeFile(dir / "big", bytes);
    fx::filebase::OpenError e;
    f = fx::filebase::InputFile::open((dir / "big").string(), e);
    EXPECT_EQ(e, fx::filebase::OpenError::None);
    return bytes;
}
} // namespace

// A large file goes into a block of its own pages: every byte as in the file, also when the file shrank after
// the open, and the block given back when the bytes go.
TEST(FileMem, ALargeFileReadsWholeIntoItsOwnBlock) {
    fxtest::TempDir dir;
    fx::filebase::InputFile f;
    const std::vector<uint8_t> bytes = ficheroGrande(dir, 9u << 20 | 123, f);
    fx::filebase::Bytes all;
    ASSERT_TRUE(f.readAll(all));
    ASSERT_EQ(all.size, bytes.size());
    EXPECT_EQ(std::memcmp(all.data.get(), bytes.data(), bytes.size()), 0);

    std::filesystem::resize_file(dir / "big", 5u << 20);
    fx::filebase::Bytes shrunk;
    ASSERT_TRUE(f.readAll(shrunk));
    EXPECT_EQ(shrunk.size, 5u << 20);
    EXPECT_EQ(std::memcmp(shrunk.data.get(), bytes.data(), shrunk.size), 0);
    all = fx::filebase::Bytes();
    EXPECT_EQ(all.data, nullptr);
}

// A block read a part at a time: every ask is met with the bytes as in the file, a file that shrank after the
// open ends the reads where it ends, and reads ended early keep what came, for a heap block read on the
// caller's thread and for a large one read by threads of its own.
TEST(FileMem, AGradualReadMeetsEachAskWithTheFilesBytes) {
    for (const size_t tamanyo : {size_t(5u << 20 | 77), size_t(19u << 20 | 5)}) {
        for (const size_t corto : {tamanyo, size_t(4u << 20 | 3)}) {
            fxtest::TempDir dir;
            fx::filebase::InputFile f;
            const std::vector<uint8_t> bytes = ficheroGrande(dir, tamanyo, f);
            std::filesystem::resize_file(dir / "big", corto);
            fx::filebase::GradualRead lectura;
            ASSERT_TRUE(lectura.start(f));
            EXPECT_EQ(lectura.capacity(), tamanyo);
            size_t antes = 0;
            for (const size_t pedido : {size_t(1), size_t(1), size_t(3u << 20), size_t(3u << 20) + 1}) {
                const size_t hay = lectura.ensure(pedido);
                EXPECT_GE(hay, pedido) << tamanyo;
                EXPECT_GE(hay, antes) << tamanyo;
                EXPECT_LE(hay, corto) << tamanyo;
                EXPECT_EQ(std::memcmp(lectura.data(), bytes.data(), hay), 0) << tamanyo;
                antes = hay;
            }
            EXPECT_EQ(lectura.ensure(SIZE_MAX), corto) << tamanyo;
            EXPECT_EQ(lectura.ensure(SIZE_MAX), corto) << "the end stays: " << tamanyo;
            fx::filebase::Bytes hecho = lectura.finish();
            ASSERT_EQ(hecho.size, corto);
            EXPECT_EQ(std::memcmp(hecho.data.get(), bytes.data(), hecho.size), 0) << tamanyo;
            EXPECT_EQ(lectura.data(), nullptr);
        }

        // Ended after the first ask: whatever had come, as in the file.
        fxtest::TempDir dir;
        fx::filebase::InputFile f;
        const std::vector<uint8_t> bytes = ficheroGrande(dir, tamanyo, f);
        fx::filebase::GradualRead lectura;
        ASSERT_TRUE(lectura.start(f));
        ASSERT_GE(lectura.ensure(1), 1u);
        fx::filebase::Bytes hecho = lectura.finish();
        EXPECT_GE(hecho.size, 1u);
        EXPECT_LE(hecho.size, tamanyo);
        EXPECT_EQ(std::memcmp(hecho.data.get(), bytes.data(), hecho.size), 0) << tamanyo;
    }
}

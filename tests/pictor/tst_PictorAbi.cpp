// libPictor.so exports exactly the interface functions, each resolvable by
// name through dlopen.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <elf.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "pictor/core/pictor.h"

// Both functions are defined in the C test file, which includes the same public header; comparing
// their size and offset with the C++ view catches any layout difference between the two languages.
extern "C" size_t pictorRecordSizeInC(void);
extern "C" size_t pictorPrefixOffsetInC(void);

namespace {

// The exact export list: NothingElseIsExported checks it in both directions, so a new export needs
// its name here. Being a std::set, it is already sorted as std::set_difference requires.
const std::set<std::string> kInterface = {
    "CreateDecoder",   "ReleaseDecoder",   "GifInitDecoder", "GifSetSource",  "GifGetFrame",
    "GifNextBlock",    "GifSkipNextBlock", "GifParseControl", "GifNextFrame", "GifReverse",
    "GifGetCurBlockTag", "GifGetBitmap",   "GifGetMask",     "GifClearUp",    "MaskBlt",
    "GetFrameLeft",    "GetFrameTop",      "GetFrameWidth",  "GetFrameHeight", "GetScreenWidth",
    "GetScreenHeight", "GetGifVersion",    "LoadGifFromFile", "GetDllInfo",   "GetDllInfoLen",
    "PictorDeleteBitmap",
};

// Names of the symbols the file defines in its dynamic symbol table.
std::set<std::string> definedDynamicSymbols(const char *path)
{
    // The whole file is read into memory; an unreadable file gives an empty vector, hence an empty
    // set, which the caller's ASSERT turns into a failure.
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::set<std::string> names;
    if (file.size() < sizeof(Elf64_Ehdr))
        return names;
    const auto *header = reinterpret_cast<const Elf64_Ehdr *>(file.data());
    // Only 64-bit ELF is parsed; a 32-bit or non-ELF file also returns an empty set.
    if (memcmp(header->e_ident, ELFMAG, SELFMAG) != 0 || header->e_ident[EI_CLASS] != ELFCLASS64)
        return names;
    const auto *sections = reinterpret_cast<const Elf64_Shdr *>(file.data() + header->e_shoff);
    for (int i = 0; i < header->e_shnum; ++i) {
        // Only SHT_DYNSYM sections are read, the symbols visible to the dynamic linker, not the
        // full static symbol table.
        if (sections[i].sh_type != SHT_DYNSYM)
            continue;
        // A dynamic symbol section's sh_link names its string table; each st_name below is an
        // offset into that table.
        const Elf64_Shdr &strings = sections[sections[i].sh_link];
        const auto *symbols = reinterpret_cast<const Elf64_Sym *>(file.data() + sections[i].sh_offset);
        const size_t count = sections[i].sh_size / sizeof(Elf64_Sym);
        // Entry 0 of an ELF symbol table is the reserved null symbol, so counting starts at 1.
        for (size_t s = 1; s < count; ++s) {
            const Elf64_Sym &sym = symbols[s];
            const int binding = ELF64_ST_BIND(sym.st_info);
            // Undefined entries are imports the library needs from elsewhere, and local bindings
            // are invisible to other objects; only defined global or weak symbols count as
            // exported.
            if (sym.st_shndx == SHN_UNDEF || (binding != STB_GLOBAL && binding != STB_WEAK))
                continue;
            names.insert(file.data() + strings.sh_offset + sym.st_name);
        }
    }
    return names;
}

TEST(PictorAbi, EveryInterfaceFunctionResolvesByName)
{
    void *library = dlopen(PICTOR_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    for (const auto &name : kInterface)
        EXPECT_NE(dlsym(library, name.c_str()), nullptr) << name;

    using InfoLen = unsigned (*)();
    // Calling through the resolved address shows the pointer is callable, not just present; the
    // result must be above 18.
    auto infoLen = reinterpret_cast<InfoLen>(dlsym(library, "GetDllInfoLen"));
    ASSERT_NE(infoLen, nullptr);
    EXPECT_GT(infoLen(), 18u);
    dlclose(library);
}

TEST(PictorAbi, CAndCppSeeTheSameRecord)
{
    EXPECT_EQ(pictorRecordSizeInC(), sizeof(GIFDECINFO));
    EXPECT_EQ(pictorPrefixOffsetInC(), offsetof(GIFDECINFO, Prefix));
}

TEST(PictorAbi, NothingElseIsExported)
{
    const auto exported = definedDynamicSymbols(PICTOR_LIBRARY_PATH);
    ASSERT_FALSE(exported.empty());
    std::vector<std::string> extra, missing;
    // extra holds names exported but not listed; the second difference gives listed names not
    // exported.
    std::set_difference(exported.begin(), exported.end(), kInterface.begin(), kInterface.end(),
                        std::back_inserter(extra));
    std::set_difference(kInterface.begin(), kInterface.end(), exported.begin(), exported.end(),
                        std::back_inserter(missing));
    EXPECT_TRUE(extra.empty()) << "also exported: " << ::testing::PrintToString(extra);
    EXPECT_TRUE(missing.empty()) << "not exported: " << ::testing::PrintToString(missing);
}

} // namespace

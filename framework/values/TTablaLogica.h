#pragma once
// The logical table a file driver publishes: a named table of pages, each a named list of variables.

#include "framework/values/TPagina.h"
#include "platform/export.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

class FX_EXPORT TTablaLogica {
public:
    TTablaLogica();
    // numPaginas empty pages, the integer and a copy of the name.
    TTablaLogica(int numPaginas, int valor, const char* nombre);
    TTablaLogica(const TTablaLogica& otra);
    TTablaLogica& operator=(const TTablaLogica& otra);
    ~TTablaLogica();

    // Replaces everything: the pages and name of an earlier call are released. Answers 1.
    int Create(int numPaginas, int valor, const char* nombre);
    int ModNomtabla(const char* nombre);
    // Copies the name, cut to fit and terminated, into a buffer of tamanyo bytes. Answers 1.
    int ObtNomtabla(char* texto, std::size_t tamanyo) const;
    // Null outside the pages.
    TPagina* ObtPagina(int indice);
    const TPagina* ObtPagina(int indice) const;
    // Assigns the page at the index to *destino; nothing for a null destination or a bad index. Answers 1.
    int ObtPagina(int indice, TPagina* destino) const;
    // Assigns *origen to the page at the index; nothing for a null source or a bad index. Answers 1.
    int ModPagina(const TPagina* origen, int indice);
    // Appends one empty page (pointers to pages from ObtPagina do not survive it). Answers 1.
    int AfegPagina();

    int NumPaginas = 0;
    int ValorTabla = 0;
    std::optional<std::string> Nomtabla;
    std::vector<TPagina> Paginas;
};

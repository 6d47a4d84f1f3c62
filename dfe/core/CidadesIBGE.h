#pragma once
// The IBGE city list and the two lookups the fiscal documents make in it.
//
// The list ships inside the program. It is kept in a cache file too: when the
// cache file exists it is the list read (so a newer list can be dropped in
// without a new program); when it does not, the built-in list is used and
// written there.

#include <QList>
#include <QString>

#include <memory>

namespace kv {

struct CidadeIBGE
{
    int codigo = 0;
    QString nome;
    QString uf;
};

// One shared table for the whole program, created on first use.
class TabelaCidadesIBGE
{
public:
    static TabelaCidadesIBGE &instancia();

    // Full path of the cache file; empty until someone sets it.
    QString arquivoCache() const;
    void setArquivoCache(const QString &arquivo);

    // The cities of that code / of that name (letter case and accents
    // ignored) in that state (any state when uf is empty). Raise ERURoException
    // when the cache file exists but cannot be read or is not a city list.
    QList<CidadeIBGE> buscarPorCodigo(int codigo);
    QList<CidadeIBGE> buscarPorNome(const QString &nome, const QString &uf);

    ~TabelaCidadesIBGE();

private:
    TabelaCidadesIBGE();
    struct Dados;
    std::unique_ptr<Dados> d;
};

// Points the shared table's cache file at `pasta` (the program's folder when
// empty), keeping the file name it has, or "DERaDODA.txt" when it has none.
void apontarCacheCidadesIBGE(const QString &pasta);

} // namespace kv

// Name and state of the city of that code; both come back empty when the
// code's state part is not a state code or the city is unknown. A failure of
// the table is ignored, or raised as ERURoDFeException when levantarErro.
void BuscarNomeMunicipio(int codigo, QString &nome, QString &uf, const QString &pasta, bool levantarErro);
// IBGE code of the first city of that name and state; 0 when there is none
// (or the table cannot be read: this lookup never raises).
int BuscarCodigoMunicipio(const QString &nome, const QString &uf, const QString &pasta);

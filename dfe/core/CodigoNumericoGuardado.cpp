/*
 * Gives the numeric code of a document's access key. It reads the document's row with the kind's
 * reading statement and returns the code kept there. When no code is kept, it takes the code from
 * the stored key, or draws a new one, and keeps it with the conditional write. When that write
 * loses to another workstation, it reads the row again. A missing row raises at either read.
 */
#include "dfe/core/CodigoNumericoGuardado.h"

#include "dfe/core/ChaveAcesso.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/util/Texto.h"

#include <optional>

namespace kv::codigoguardado {

struct Linha {
    std::optional<int> codigo;
    QString chave;
};

// Binds the row as the statement's only parameter. An empty result gives none, and a NULL "codigo"
// leaves the code empty while the key is still read.
std::optional<Linha> leLinha(TDatabase *banco, const char *sql, int linha)
{
    TQuery q;
    q.SetDatabase(banco);
    q.SQL.SetText(QString::fromUtf8(sql));
    q.Params[0].SetAsInteger(linha);
    q.Open();
    if (q.IsEmpty())
        return std::nullopt;
    Linha l;
    const TField *codigo = q.FieldByName(QStringLiteral("codigo"));
    if (!codigo->IsNull())
        l.codigo = codigo->AsInteger();
    l.chave = q.FieldByName(QStringLiteral("chave"))->AsString();
    return l;
}

// The code a stored key carries; none when it is no whole key, or carries
// zeros (the key writer draws for 0, so such a key could not be made again).
std::optional<int> codigoDaChave(const QString &chave)
{
    const QString digitos = ExtrairChaveAcesso(chave);
    if (digitos.size() != 44 || !kv::ehSomenteDigitos(digitos))
        return std::nullopt;
    const int codigo = ExtrairCodigoChaveAcesso(digitos);
    return codigo > 0 ? std::optional<int>(codigo) : std::nullopt;
}

// Both reads raise this message, naming the document kind and the row.
[[noreturn]] void semLinha(const GuardaCodigoNumerico &guarda, int linha)
{
    throw Exception(QStringLiteral("Documento não encontrado (%1 de código %2): a chave de acesso não pode ser "
                                   "montada.")
                        .arg(QString::fromUtf8(guarda.documento))
                        .arg(linha));
}

} // namespace kv::codigoguardado

namespace kv {

int codigoNumericoGuardado(TDatabase *banco, const GuardaCodigoNumerico &guarda, int linha, int numero)
{
    using namespace codigoguardado;
    const std::optional<Linha> lida = leLinha(banco, guarda.leitura, linha);
    if (!lida)
        semLinha(guarda, linha);
    if (lida->codigo)
        return *lida->codigo;

    const std::optional<int> daChave = codigoDaChave(lida->chave);
    // The stored key's code comes first so that the rebuilt key matches the one already stored.
    // Only without it is a code drawn from the document number.
    const int codigo = daChave ? *daChave : sortearCodigoNumerico(numero);
    TQuery grava;
    grava.SetDatabase(banco);
    grava.SQL.SetText(QString::fromUtf8(guarda.gravacao));
    grava.Params[0].SetAsInteger(codigo);
    grava.Params[1].SetAsInteger(linha);
    grava.ExecSQL();
    // One affected row means this call kept its code. Zero means the row already held one when the
    // write ran.
    if (grava.RowsAffected() == 1)
        return codigo;

    // Another workstation kept its code first: that one is the document's.
    const std::optional<Linha> guardada = leLinha(banco, guarda.leitura, linha);
    if (!guardada)
        semLinha(guarda, linha);
    // A reread row still without a code means neither write kept one.
    if (!guardada->codigo)
        throw Exception(QStringLiteral("O código numérico da chave de acesso não pôde ser guardado (%1 de código "
                                       "%2).")
                            .arg(QString::fromUtf8(guarda.documento))
                            .arg(linha));
    return *guardada->codigo;
}

} // namespace kv

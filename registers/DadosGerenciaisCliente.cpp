/*
 * Snapshots six management columns of a customer row, tells whether they changed since then, and
 * writes one clidglog row from them; it also checks and rewrites the customer's price book per
 * company in clilp. kLogados fixes the column order that the snapshot and the comparison share by
 * index, while the log insert takes the same columns by name in its own positional order.
 * ConfereLivrosEmpresa and GravaLivrosEmpresa walk the same group dataset row by row and leave it
 * on its first row when they finish.
 */
#include "registers/DadosGerenciaisCliente.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/ValidarCampo.h"
#include "platform/db/Decimal.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "registers/RotinasCadastros.h"

#include <QVariantList>

namespace dadosgerenciaiscliente {

// Index i of FotoDadosGerenciais::valores holds column kLogados[i]. Both loops below hard-code 6,
// so adding a column means changing those counts and the struct's array together.
constexpr const char *kLogados[] = {"clilim",           "clibloq",    "clinegociacao", "cli_plano_pagamento",
                                    "cli_pv_desc",      "cli_perc_bon_troca_pv"};

// Fields of these types are compared as Decimal by igual, so numbers are matched by value rather
// than by their text.
bool numerico(const TField *f)
{
    switch (f->DataType()) {
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftLargeint:
        return true;
    default:
        return false;
    }
}

// An invalid or null snapshot value counts as NULL. Two NULLs are equal, and NULL against any
// value is a difference.
bool igual(const TField *f, const QVariant &antes)
{
    const bool nuloAntes = !antes.isValid() || antes.isNull();
    if (f->IsNull() || nuloAntes)
        return f->IsNull() && nuloAntes;
    if (numerico(f)) {
        kv::Decimal a;
        // A snapshot value that does not convert to Decimal counts as changed.
        return kv::Decimal::fromVariant(antes, &a) && a == f->AsDecimal();
    }
    // Other types, such as text and dates, are compared through their string form.
    return f->AsString() == antes.toString();
}

// A NULL field gives an invalid QVariant, which igual treats as NULL and the insert binds as NULL.
QVariant valor(const TField *f)
{
    return f->IsNull() ? QVariant() : f->Value();
}

} // namespace dadosgerenciaiscliente

namespace kv {

using namespace dadosgerenciaiscliente;

FotoDadosGerenciais TiraFotoDadosGerenciais(const TDataSet *cli)
{
    FotoDadosGerenciais foto;
    for (int i = 0; i < 6; ++i)
        foto.valores[i] = valor(cli->FieldByName(QString::fromLatin1(kLogados[i])));
    return foto;
}

// Returns at the first column that differs, so a row changed in several columns costs only the
// first comparison that fails.
bool DadosGerenciaisMudaram(const FotoDadosGerenciais &foto, const TDataSet *cli)
{
    for (int i = 0; i < 6; ++i)
        if (!igual(cli->FieldByName(QString::fromLatin1(kLogados[i])), foto.valores[i]))
            return true;
    return false;
}

// The eleven parameters fill clidglog by position, because the insert names no columns, so their
// order must follow the table's.
void GravaLogDadosGerenciais(int empresa, int cliente, const TDataSet *cli, bool tiposCobrancaMudaram)
{
    auto campo = [cli](const char *nome) { return cli->FieldByName(QString::fromLatin1(nome)); };
    const TField *limite = campo("clilim");
    // The limit is rounded to a whole number, ties to even: 1500.5 gives 1500 and 1501.5 gives
    // 1502. A NULL limit stays NULL.
    const QVariant limiteInteiro =
        limite->IsNull() ? QVariant() : QVariant(qlonglong(limite->AsDecimal().toInt64(Rounding::HalfEven)));
    ExecutaSQL(QStringLiteral("insert into clidglog values (:0,:1,:2,:3,:4,:5,:6,:7,:8,:9,:10)"),
               QVariantList{empresa, cliente, DataHoraServidor(), CodigoUsuario, limiteInteiro,
                            valor(campo("clibloq")), valor(campo("clinegociacao")),
                            valor(campo("cli_plano_pagamento")),
                            tiposCobrancaMudaram ? QStringLiteral("S") : QStringLiteral("N"),
                            valor(campo("cli_pv_desc")), valor(campo("cli_perc_bon_troca_pv"))});
}

void ConfereLivrosEmpresa(TDataSet *livros, const QString &ufCadastro)
{
    // A closed group has nothing to check, and its cursor is left untouched.
    if (!livros->Active())
        return;
    // A row still being edited is posted, so the walk below sees its typed book.
    if (EmEdicao(livros))
        livros->Post();
    TField *livro = livros->FieldByName(QStringLiteral("lpcod"));
    TField *empresa = livros->FieldByName(QStringLiteral("empparcod"));
    for (livros->First(); !livros->Eof(); livros->Next()) {
        // Companies without a book (NULL or code 0 or less) are neither checked nor written.
        if (livro->IsNull() || livro->AsInteger() <= 0)
            continue;
        if (!ExisteRegistro(QStringLiteral("select lpcod from lp where lpcod = :0 and lpempparcod = :1"),
                            QVariantList{livro->AsInteger(), empresa->AsInteger()}))
            throw TExcecaoDataSet(QStringLiteral("o livro selecionado não esta disponível para a empresa"), livro,
                                  true);
        // Only a null ufCadastro skips the state check. An empty but non-null one stays in, so any
        // book bound to a state is refused.
        if (ufCadastro.isNull())
            continue;
        const QVariantList lp =
            RetornaValor(QStringLiteral("select lpdes, lpuf from lp where lpcod = :0"), livro->AsInteger()).toList();
        // A book with a blank lpuf is accepted for any state.
        const QString uf = lp.value(1).toString().trimmed();
        if (!uf.isEmpty() && uf != ufCadastro.trimmed())
            throw TExcecaoDataSet(QStringLiteral("A UF do Livro é diferente da UF de cadastro.\r\nLivro      : ")
                                      + lp.value(0).toString() + QStringLiteral("\r\nUF Livro   : ") + uf
                                      + QStringLiteral("\r\nUF Cadastro: ") + ufCadastro,
                                  livro, true);
    }
    // Reached only when every row passed. On a refusal the cursor stays on the offending row.
    livros->First();
}

void GravaLivrosEmpresa(TDataSet *livros, int cliente)
{
    // Every clilp row of the customer is deleted first, so a company whose book was cleared ends
    // up with no row.
    ExecutaSQL(QStringLiteral("delete from clilp where clilpcliparcod =:0"), cliente);
    // One server time stamps every row written in this call.
    const QDateTime agora = DataHoraServidor();
    TField *livro = livros->FieldByName(QStringLiteral("lpcod"));
    TField *empresa = livros->FieldByName(QStringLiteral("empparcod"));
    for (livros->First(); !livros->Eof(); livros->Next())
        if (!livro->IsNull() && livro->AsInteger() > 0)
            ExecutaSQL(QStringLiteral("insert into clilp (clilpcadusuparcod,clilpcadhorario, clilpacao,clilpcliparcod,"
                                      "clilpempparcod, clilplpcod) values (:0,:1,:2,:3,:4,:5)"),
                       QVariantList{CodigoUsuario, agora, QStringLiteral("INSERÇÃO DE CLILP"), cliente,
                                    empresa->AsInteger(), livro->AsInteger()});
    livros->First();
}

} // namespace kv

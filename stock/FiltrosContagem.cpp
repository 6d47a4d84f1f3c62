/*
 * Checks the stock-count filter codes against their registers and builds the pieces of statement
 * that the count lists append. Each check goes through confere, which parses a whole number and
 * then asks ExisteRegistro for a row. CondicaoCodigo and ProdutosDoFiltro take their codes as that
 * check left them. Two BeforePost helpers round a typed quantity and refuse a count below the
 * stock already in use.
 */
#include "stock/FiltrosContagem.h"

#include "core/Mensagem.h"
#include "core/SqlHelpers.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "registers/RotinasCadastros.h"

namespace kv {

namespace {

// The product filter's marker for "codes in produtos". Both the check and ProdutosDoFiltro compare
// it against the trimmed product text.
const QString kVarios = QStringLiteral("VÁRIOS");

// A whole number, or nothing.
bool codigoInteiro(const QString &texto, int *codigo)
{
    // The text is trimmed before conversion, so " 12 " gives 12 and true, while "12a" or an empty
    // text gives false.
    bool ok = false;
    *codigo = texto.trimmed().toInt(&ok);
    return ok;
}

void confere(const QString &texto, const char *tabela, const char *chave, const char *rotulo)
{
    // An empty filter filters nothing, so there is nothing to check.
    if (texto.trimmed().isEmpty())
        return;
    int codigo = 0;
    // The evaluation short-circuits, so a text that is no number never reaches the query. The
    // table and key come from the literals below, and the code goes in as parameter :0.
    if (!codigoInteiro(texto, &codigo)
        || !ExisteRegistro(QStringLiteral("select 1 from %1 where %2 = :0").arg(QLatin1String(tabela), QLatin1String(chave)),
                           codigo))
        throw Exception(QStringLiteral("Código \"%1\" inexistente!").arg(QString::fromUtf8(rotulo)));
}

} // namespace

void ConfereFiltrosContagem(const FiltrosContagem &f)
{
    confere(f.fornecedor, "forn", "forparcod", "Fornecedor");
    confere(f.aplicacao, "app", "appcod", "Aplicação");
    confere(f.departamento, "depp", "deppcod", "Departamento");
    confere(f.secao, "secp", "secpcod", "Seção");
    confere(f.categoria, "cat", "catcod", "Categoria");
    confere(f.subcategoria, "scat", "scatcod", "SubCategoria");
    confere(f.marca, "marcas", "marcascod", "Marca");
    confere(f.familia, "fam", "famcod", "Família");
    // Under "VÁRIOS", a list with no codes (",," included) is refused as a missing product.
    // Otherwise each part is checked, so "5, x" fails on x.
    if (f.produto.trimmed() == kVarios) {
        const QStringList partes = f.produtos.split(QLatin1Char(','), Qt::SkipEmptyParts);
        if (partes.isEmpty())
            throw Exception(QStringLiteral("Código \"Produto\" inexistente!"));
        for (const QString &parte : partes)
            confere(parte, "pro", "procod", "Produto");
    } else {
        confere(f.produto, "pro", "procod", "Produto");
    }
}

QList<int> ProdutosDoFiltro(const FiltrosContagem &f)
{
    const QString texto = f.produto.trimmed();
    QList<int> codigos;
    // A single typed code goes through the same split, so "12" gives [12]. Parts that are not
    // numbers are skipped, so "5,,7" gives [5,7], and an empty text gives an empty list.
    for (const QString &parte : (texto == kVarios ? f.produtos : texto).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        int codigo = 0;
        if (codigoInteiro(parte, &codigo))
            codigos << codigo;
    }
    return codigos;
}

QString CondicaoCodigo(const QString &codigo, const QString &texto, QVariantList &valores)
{
    if (codigo.trimmed().isEmpty())
        return {};
    // The trailing space keeps this piece apart from whatever the caller appends next.
    return texto + ParametroSQL(valores, codigo.trimmed().toInt()) + QLatin1Char(' ');
}

QString CondicaoSitEstoque(int sitEstoque)
{
    switch (sitEstoque) {
    case 1:
        return QStringLiteral("and estqtde > 0 ");
    case 2:
        return QStringLiteral("and estqtde <= 0 ");
    default:
        // Any value other than 1 or 2 lists every product. "1=1" keeps the statement's shape the
        // same in every case.
        return QStringLiteral("and 1=1 ");
    }
}

QString JuncoesClassificacao()
{
    // These are left joins, so a product that lacks a classification level is still listed when no
    // classification filter is set.
    return QStringLiteral("left join scat on scatcod = proscatcod "
                          "left join cat on catcod = procatcod "
                          "left join secp on secpcod = prosecpcod "
                          "left join depp on deppcod = prodeppcod ");
}

void ArredondaQuantidade(TField *quantidade)
{
    // Example: 2.12345 becomes 2.1234, because the half goes to the even digit, while 2.12355
    // becomes 2.1236.
    if (!quantidade->IsNull())
        quantidade->SetAsDecimal(quantidade->AsDecimal().round(4, Rounding::HalfEven));
}

void ConfereContagemMinima(TField *contagem, const Decimal &soma, const QString &oque)
{
    // A count equal to the sum passes: a count of 10 against a sum of 10 is accepted, and only a
    // strictly lower count is refused.
    if (contagem->IsNull() || contagem->AsDecimal() >= soma)
        return;
    // The general number format: "12,5".
    auto numero = [](const Decimal &d) { return d.toString().replace(QLatin1Char('.'), QLatin1Char(',')); };
    Mensagem(QStringLiteral("As quantidades das contagens não podem ser menores do que a soma das quantidades "
                            "reservadas, bloqueadas e pendentes para esse ")
                 + oque + QStringLiteral(".\r\nSoma: ") + numero(soma) + QStringLiteral("\r\nContagem: ")
                 + numero(contagem->AsDecimal()),
             4);
    // The focus has to move before Abort, because Abort leaves by exception and nothing after it
    // runs.
    contagem->FocusControl();
    Abort();
}

QString CondicoesClassificacao(const FiltrosContagem &f, QVariantList &valores)
{
    // The values are passed to valores in this order (department, section, category, subcategory),
    // the same order in which the conditions are written.
    QString s = CondicaoCodigo(f.departamento, QStringLiteral(" and deppcod = "), valores);
    s += CondicaoCodigo(f.secao, QStringLiteral(" and secpcod = "), valores);
    s += CondicaoCodigo(f.categoria, QStringLiteral(" and catcod = "), valores);
    s += CondicaoCodigo(f.subcategoria, QStringLiteral(" and scatcod = "), valores);
    return s;
}

} // namespace kv

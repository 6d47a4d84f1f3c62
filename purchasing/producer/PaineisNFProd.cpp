/*
 * Checks, writes and reads back the item and installment panels of the producer invoice.
 * ValidaItemProdutor and ValidaParcelaProdutor take the panel by reference and rewrite its texts
 * into stored formats as they check. They therefore run before GravaItemProdutor or
 * GravaParcelaProdutor, which copy those texts into the current cached row. CarregaItemProdutor
 * formats a row back into panel texts in the same forms. The two proposals return an empty text
 * whenever they cannot compute a value.
 */
#include "purchasing/producer/PaineisNFProd.h"

#include "core/Mensagem.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasData.h"
#include "core/RotinasNumero.h"
#include "platform/db/NumeroDigitado.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/ui/Forms.h"

#include <QVariantList>

namespace paineisnfprod {

using kv::Decimal;

QString duasCasas(const Decimal &v)
{
    return v.format(u"#0.00");
}

// Changes the caller's text in place and also returns it. A check can then read the value and
// leave the rewritten text on the panel in one call.
QString reescreve(QString &texto, const char16_t *mascara)
{
    texto = TextoParaValor(texto).format(mascara);
    return texto;
}

void define(TDataSet &ds, const char *campo, const QVariant &valor)
{
    ds.FieldByName(QString::fromLatin1(campo))->SetValue(valor);
}

QString texto(const TDataSet &ds, const char *campo)
{
    return ds.FieldByName(QString::fromLatin1(campo))->AsString().trimmed();
}

QString valor(const TDataSet &ds, const char *campo)
{
    return duasCasas(ds.FieldByName(QString::fromLatin1(campo))->AsDecimal());
}

} // namespace paineisnfprod

namespace kv {

// A discount is proposed only when the total is filled and readable, no discount was typed, and
// the invoice's products total is above zero. The item receives its share of the invoice discount.
// Example: a total of 250 out of products of 1000, with an invoice discount of 40, gives 250 /
// 1000 × 40 = 10.00.
QString DescontoProposto(const PainelItemProdutor &p, const Decimal &produtosNota, const Decimal &descontoNota)
{
    // Nothing is proposed from a total that is no number: the item refuses it.
    if (p.Total.trimmed().isEmpty() || !p.Desconto.trimmed().isEmpty() || produtosNota.sign() <= 0
        || !TextoNumerico(p.Total))
        return QString();
    const Decimal total = TextoParaValor(p.Total);
    return paineisnfprod::duasCasas(total / produtosNota * descontoNota);
}

// Returns empty unless rate, total and discount all read as numbers and the rate is above zero.
// The proposed base is total minus discount; for example, 100 − 5 gives 95.00.
QString BasePropostaItem(const PainelItemProdutor &p)
{
    if (!TextoNumerico(p.Aliquota) || !TextoNumerico(p.Total) || !TextoNumerico(p.Desconto))
        return QString();
    if (TextoParaValor(p.Aliquota).sign() <= 0)
        return QString();
    return paineisnfprod::duasCasas(TextoParaValor(p.Total) - TextoParaValor(p.Desconto));
}

// Stops at the first failure, shows its message and returns that field; Nenhum means every check
// passed. Texts are rewritten in place as the checks proceed, so a refusal can leave earlier
// fields already reformatted.
CampoItemProdutor ValidaItemProdutor(PainelItemProdutor &p)
{
    using namespace paineisnfprod;
    using C = CampoItemProdutor;
    const auto recusa = [](const char *mensagem, quint8 tipo, C campo) {
        Mensagem(QString::fromUtf8(mensagem), tipo);
        return campo;
    };
    if (p.Produto.trimmed().isEmpty())
        return recusa("Informe o produto deste item.", 4, C::Produto);
    // A figure that is no number is refused naming its field, before any
    // is rewritten; the CFOP is a code.
    const struct {
        const QString &texto;
        const char *rotulo;
        C campo;
    } figuras[] = {{p.Qtde, "Qtde.", C::Qtde},
                   {p.Mult, "Mult.", C::Mult},
                   {p.Total, "Vl. Total", C::Total},
                   {p.Desconto, "Desconto", C::Desconto},
                   {p.Aliquota, "Aliq. ICMS", C::Aliquota},
                   {p.Base, "Base de Cálc. ICMS", C::Base},
                   {p.Isento, "Vl. Isento", C::Isento},
                   {p.Outros, "Vl. Outros", C::Outros},
                   {p.BaseST, "Base de Cálc. de Sub.", C::BaseST},
                   {p.ValorST, "Vl. ICMS Sub", C::ValorST},
                   {p.Despesas, "Outras Despesas", C::Despesas},
                   {p.IPI, "Vl. IPI", C::IPI}};
    for (const auto &f : figuras)
        if (!TextoNumerico(f.texto)) {
            Mensagem(ValorInvalidoCampo(QString::fromUtf8(f.rotulo)), 4);
            return f.campo;
        }
    if (int cfop = 0; !p.CFOP.trimmed().isEmpty() && !LeInteiroDigitado(p.CFOP, &cfop)) {
        Mensagem(ValorInvalidoCampo(QStringLiteral("CFOP")), 4);
        return C::CFOP;
    }
    // Quantity and multiplier are tested after being rewritten without decimals, so the test sees
    // the stored form, not the typed one.
    if (TextoParaValor(reescreve(p.Qtde, u"#0")).sign() <= 0)
        return recusa("A quantidade do item deve ser maior que zero!", 8, C::Qtde);
    if (TextoParaValor(reescreve(p.Mult, u"#0")).sign() <= 0)
        return recusa("O multiplicador do item deve ser maior que zero!", 8, C::Mult);
    if (TextoParaValor(reescreve(p.Total, u"#0.00")).sign() <= 0)
        return recusa("O valor total do item deve ser maior que zero!", 8, C::Total);
    for (QString *t : {&p.Desconto, &p.Aliquota, &p.Base, &p.Isento, &p.Outros})
        reescreve(*t, u"#0.00");
    // Both sides are rounded half-even to two decimals before comparing, so digits below the cents
    // do not trigger the question. Example: total 100 less discount 10 is 90; base 80, isento 10
    // and outros 0 also make 90, so nothing is asked.
    const Decimal liquido = (TextoParaValor(p.Total) - TextoParaValor(p.Desconto)).round(2, Rounding::HalfEven);
    const Decimal partes =
        (TextoParaValor(p.Base) + TextoParaValor(p.Isento) + TextoParaValor(p.Outros)).round(2, Rounding::HalfEven);
    // A mismatch only raises a question. A yes answer continues; any other answer refuses with the
    // base field. The ST, expenses and IPI texts are rewritten only after this point.
    if (liquido != partes
        && Mensagem(QStringLiteral("O somatório da base de cálculo, valor isento e valor outros não coincide com o "
                                   "valor total do item, tirando o desconto, ou o produto possui pauta! Deseja "
                                   "lança-lo mesmo assim?"),
                    16)
               != mrYes)
        return C::Base;
    for (QString *t : {&p.BaseST, &p.ValorST, &p.Despesas, &p.IPI})
        reescreve(*t, u"#0.00");
    if (p.CFOP.trimmed().isEmpty())
        return recusa("Informe o CFOP!", 4, C::CFOP);
    if (p.CST.trimmed().isEmpty())
        return recusa("Informe o código da situação tributária!", 4, C::CST);
    return C::Nenhum;
}

// Product and packaging together identify the row. If that pair is already present, its row is
// edited, so writing the same pair again replaces the values instead of adding a row. Both texts
// are converted to integers before the dataset is put into edit or append.
void GravaItemProdutor(TDataSet &itens, const PainelItemProdutor &p)
{
    using namespace paineisnfprod;
    const int produto = StrToInt(p.Produto.trimmed());
    const int embalagem = StrToInt(p.Embalagem.trimmed());
    if (!itens.IsEmpty() && itens.Locate(QStringLiteral("nfipprocod;nfipuvessegcod"), QVariantList{produto, embalagem}))
        itens.Edit();
    else
        itens.Append();
    // Any failure while filling or posting cancels the edit or append, so the dataset is not left
    // in edit state. The exception then passes on to the caller.
    try {
        const auto numero = [](const QString &t) { return TextoParaValor(t).toVariant(); };
        define(itens, "nfipprocod", produto);
        define(itens, "nfiprocod", produto);
        define(itens, "nfipuvessegcod", embalagem);
        define(itens, "nfiuvecod", embalagem);
        define(itens, "nfipuveun", p.Unidade.trimmed());
        define(itens, "nfiqtde", numero(p.Qtde));
        define(itens, "nfipuvemult", numero(p.Mult));
        define(itens, "nfivt", numero(p.Total));
        define(itens, "nfivdesc", numero(p.Desconto));
        define(itens, "nfialiqicms", numero(p.Aliquota));
        define(itens, "nfivbcicms", numero(p.Base));
        define(itens, "nfivisento", numero(p.Isento));
        define(itens, "nfivoutros", numero(p.Outros));
        define(itens, "nfivbcicmsret", numero(p.BaseST));
        define(itens, "nfivret", numero(p.ValorST));
        define(itens, "nfivodesp", numero(p.Despesas));
        define(itens, "nfivipi", numero(p.IPI));
        define(itens, "nfigtcfopcod", p.CFOP.trimmed().isEmpty() ? 0 : StrToInt(p.CFOP.trimmed()));
        define(itens, "nfigtcst", p.CST.trimmed());
        // These columns have no field on the panel. They are written as 0 on every write,
        // including when an existing row is edited.
        for (const char *zero : {"nfippcod", "nfivdespnrat", "nfipercbonpr", "nfipercbonfi", "nfivendor", "nfivdesprat"})
            define(itens, zero, 0);
        itens.Post();
    } catch (...) {
        itens.Cancel();
        throw;
    }
}

// Quantity and multiplier are read back without decimals and the values with two. These are the
// same forms ValidaItemProdutor writes, so the panel shows what a check would have left.
PainelItemProdutor CarregaItemProdutor(const TDataSet &itens)
{
    using namespace paineisnfprod;
    PainelItemProdutor p;
    p.Produto = texto(itens, "nfipprocod");
    p.Embalagem = texto(itens, "nfipuvessegcod");
    p.Unidade = texto(itens, "nfipuveun");
    p.Qtde = itens.FieldByName(QStringLiteral("nfiqtde"))->AsDecimal().format(u"#0");
    p.Mult = itens.FieldByName(QStringLiteral("nfipuvemult"))->AsDecimal().format(u"#0");
    p.Total = valor(itens, "nfivt");
    p.Desconto = valor(itens, "nfivdesc");
    p.Aliquota = valor(itens, "nfialiqicms");
    p.Base = valor(itens, "nfivbcicms");
    p.Isento = valor(itens, "nfivisento");
    p.Outros = valor(itens, "nfivoutros");
    p.BaseST = valor(itens, "nfivbcicmsret");
    p.ValorST = valor(itens, "nfivret");
    p.Despesas = valor(itens, "nfivodesp");
    p.IPI = valor(itens, "nfivipi");
    p.CFOP = texto(itens, "nfigtcfopcod");
    p.CST = texto(itens, "nfigtcst");
    return p;
}

// Each number or code is first checked for presence, then for format: an empty one is asked for,
// and a typed one that is not an integer is refused as invalid. An empty value becomes "0", passes
// the date checks, and is then refused by the final value-above-zero check.
CampoParcelaProdutor ValidaParcelaProdutor(PainelParcelaProdutor &p, const QDate &hoje)
{
    using C = CampoParcelaProdutor;
    if (p.Parcela.trimmed().isEmpty()) {
        Mensagem(QStringLiteral("Informe o Código da Parcela."), 4);
        return C::Parcela;
    }
    if (p.Cobranca.trimmed().isEmpty()) {
        Mensagem(QStringLiteral("Informe o Tipo de Cobrança."), 4);
        return C::Cobranca;
    }
    // A number, a code or a value that is no number is refused as such,
    // before any question and before the row is touched.
    const struct {
        const QString &texto;
        const char *rotulo;
        C campo;
    } inteiros[] = {{p.Parcela, "Parcela", C::Parcela}, {p.Cobranca, "Tipo de Cobrança", C::Cobranca}};
    for (const auto &i : inteiros)
        if (int n = 0; !LeInteiroDigitado(i.texto, &n)) {
            Mensagem(ValorInvalidoCampo(QString::fromUtf8(i.rotulo)), 4);
            return i.campo;
        }
    if (!TextoNumerico(p.Valor)) {
        Mensagem(ValorInvalidoCampo(QStringLiteral("Valor")), 4);
        return C::Valor;
    }
    if (p.Valor.trimmed().isEmpty())
        p.Valor = QStringLiteral("0");
    // The date text is formatted before ValidaData. A text that passes is then parsed again as
    // dd/MM/yyyy, and a failed parse is refused with its own message.
    p.Vencimento = FormataData(p.Vencimento);
    if (!ValidaData(p.Vencimento))
        return C::Vencimento;
    const QDate vencimento = QDate::fromString(p.Vencimento, QStringLiteral("dd/MM/yyyy"));
    if (!vencimento.isValid()) {
        Mensagem(QStringLiteral("A data está incorreta."), 4);
        return C::Vencimento;
    }
    // Only a date earlier than hoje raises the question; a due date equal to hoje passes without
    // asking.
    if (hoje > vencimento
        && Mensagem(QStringLiteral("A data de vencimento é anterior à data atual.\r\nDeseja lançar mesmo assim?"), 16)
               != mrYes)
        return C::Vencimento;
    if (TextoParaValor(p.Valor).sign() <= 0) {
        Mensagem(QStringLiteral("O valor deve ser maior que zero."), 4);
        return C::Valor;
    }
    return C::Nenhum;
}

// The row is found by the installment number: if it is present it is edited, otherwise a new row
// is appended. The list is reloaded only after a successful post, since a failure cancels and
// rethrows before reaching it.
void GravaParcelaProdutor(TDataSource &parcelas, const PainelParcelaProdutor &p)
{
    using namespace paineisnfprod;
    TDataSet &ds = *parcelas.DataSet();
    const int numero = StrToInt(p.Parcela.trimmed());
    if (!ds.IsEmpty() && ds.Locate(QStringLiteral("nfpgcod"), numero))
        ds.Edit();
    else
        ds.Append();
    try {
        define(ds, "nfpgtccod", StrToInt(p.Cobranca.trimmed()));
        define(ds, "nfpgv", TextoParaValor(p.Valor).toVariant());
        define(ds, "nfpgdvenc", QDate::fromString(p.Vencimento, QStringLiteral("dd/MM/yyyy")));
        ds.Post();
    } catch (...) {
        ds.Cancel();
        throw;
    }
    RecarregaLista(&parcelas, QStringLiteral("nfpgcod"), QStringLiteral("nfpgdvenc"));
}

} // namespace kv

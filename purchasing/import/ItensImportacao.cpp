/*
 * Turns the text fields of an import item's panel into computed taxes and into rows of the
 * invoice's cached item dataset, and reads a row back into the panel. The Calcula functions each
 * recompute one amount from a base and a rate. SugereImpostosImportacao fills codes, rates and
 * bases from the latest entry and from the PIS/COFINS configuration, and calls those functions
 * after each rate it sets. GravaItemImportacao converts the panel's texts without checking them;
 * ValidaItemImportacao is the part that refuses figures that are not numbers and rewrites some to
 * two decimals. ColunasPainel is the one map between panel fields and item columns, and the check,
 * the save and PainelDoItem all walk it.
 */
#include "purchasing/import/ItensImportacao.h"

#include "core/CodigoDigitado.h"
#include "core/ComponentesDiversos.h"
#include "core/RotinasNumero.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "purchasing/entry/CamposEntrada.h"
#include "purchasing/entry/PainelItemEntrada.h"
#include "purchasing/entry/PercorreLinhas.h"
#include "purchasing/import/TDMImportacao.h"

#include <QVariantList>

#include <optional>
#include <utility>

namespace itensimportacao {

using kv::Decimal;

Decimal valor(const QString &texto)
{
    // Every panel text is read through this one conversion, so the check, the computations and the
    // save read the same figure.
    return TextoParaValor(texto);
}

Decimal centavos(const Decimal &v)
{
    // Half-even to two places: 1.005 becomes 1.00 and 1.015 becomes 1.02.
    return v.round(2, kv::Rounding::HalfEven);
}

// base x rate / 100, to cents; none from a figure that is no number (the
// item refuses it), which leaves the tax shown as it was.
std::optional<QString> imposto(const QString &base, const QString &aliquota)
{
    // With base 150 and rate 18 the tax is 150 x 18 / 100 = 27.00. With base 33.33 and rate 7.6
    // the result is 2.53308, which becomes 2.53.
    if (!kv::TextoNumerico(base) || !kv::TextoNumerico(aliquota))
        return std::nullopt;
    return kv::TextoValor(centavos(valor(base) * valor(aliquota) / Decimal(100)));
}

// `parte` of `total` applied to v, to cents; 0 without a total.
Decimal mesmaParte(const Decimal &parte, const Decimal &total, const Decimal &v)
{
    // Multiplying before dividing keeps the share exact until the final rounding. For example, a
    // part of 80 in a total of 100, applied to 250, gives 20000 / 100 = 200.00.
    return total.isZero() ? Decimal() : (parte * v).divide(total, 2, kv::Rounding::HalfEven);
}

bool temDigitos(const QString &texto)
{
    // Tells an untouched date field, which has no digit, from a mistyped one, so the validation
    // can give the two different messages.
    for (const QChar c : texto)
        if (c.isDigit())
            return true;
    return false;
}

QDate data(const QString &texto)
{
    // Blanks around the text are trimmed first. Day and month must each have two digits, and any
    // other text gives an invalid date.
    return QDate::fromString(texto.trimmed(), QStringLiteral("dd/MM/yyyy"));
}

[[noreturn]] void recusa(const char *mensagem, const char *edit)
{
    // The message is read as UTF-8 for its accented letters and the edit name as Latin-1. An empty
    // edit name points at no field.
    throw kv::ERecusaItemImportacao(QString::fromUtf8(mensagem), QString::fromLatin1(edit));
}

// The operation's own PIS/COFINS CST and rates when it overrides them, else
// the purchase CST and rates of the product's CST under the company's
// regime: CST, PIS rate, COFINS rate; no row when nothing is configured.
std::unique_ptr<TQuery> configuracaoPisCofins(int operacao, int empresa, int produto)
{
    // ValidaItemImportacao runs the same query, so a product whose CST the suggestion found also
    // passes the check. When the operation, the company's regime or the product's stock record
    // does not join, no row comes back.
    return AbreConsulta(
        QStringLiteral("select distinct case when opnfpiscofins='S' then opnfpis_cst else cstpiscofins_cstcompra end "
                       "piscst, case when opnfpiscofins='S' then opnfpis else cstpiscofins_aliq_pis end pisaliq, case "
                       "when opnfpiscofins='S' then opnfcofins else cstpiscofins_aliq_cofins end cofinsaliq from "
                       "cstpiscofins join opnf on opnfcod = :0 join regtrib on cstpiscofins_regtribcod = regtribcod "
                       "join emp on empparcod = :1 and empregtribcod = regtribcod join est on estempparcod = "
                       "empparcod and estprocod = :2 and estcstpiscofinscod = cstpiscofins_cod "),
        QVariantList{operacao, empresa, produto});
}

// The panel's amounts and rates, each with its column of the item.
using P = kv::PainelItemImportacao;
// The order of entries matters when reading. nfibcfcp comes after nfibcicms and maps to the same
// BCICMS field, so a loop that reads the columns leaves the FCP base in BCICMS. When writing, both
// columns receive the ICMS base.
const std::pair<const char *, QString P::*> ColunasPainel[] = {
    {"nfiqtde", &P::Qtde},          {"nfiuvemult", &P::Mult},        {"nfivl", &P::Valor},
    {"nfivldespnrat", &P::DespNRat}, {"nfivloutrasdesp", &P::OutrasDesp}, {"nfialiqicms", &P::AliqICMS},
    {"nfibcicms", &P::BCICMS},      {"nfivlicms", &P::VLICMS},       {"nfialiqcredsn", &P::AliqCredSN},
    {"nfivlcredicmssn", &P::VlCredSN}, {"nfibcfcp", &P::BCICMS},     {"nfifcpaliqicms", &P::AliqFCP},
    {"nfifcpvlqicms", &P::VlFCP},   {"nfibcipi", &P::BCIPI},         {"nfialiqipi", &P::AliqIPI},
    {"nfivlipi", &P::VLIPI},        {"nfialiqpis", &P::AliqPis},     {"nfibcpis", &P::BCPis},
    {"nfivlpis", &P::VlPis},        {"nfialiqcofins", &P::AliqCofins}, {"nfibccofins", &P::BCCofins},
    {"nfivlcofins", &P::VlCofins},  {"nfiimpaliqii", &P::AliqII},    {"nfiimpbcii", &P::BCII},
    {"nfiimpvlii", &P::VlII},       {"nfivlisento", &P::VlIsento},   {"nfivloutros", &P::VlOutros},
    {"nfiimpvlsiscomex", &P::DIVlSiscomex}};

void define(TDataSet &ds, const char *campo, const QVariant &v)
{
    // Column names are plain ASCII, so Latin-1 converts them as they are.
    ds.FieldByName(QString::fromLatin1(campo))->SetValue(v);
}

void defineValor(TDataSet &ds, const char *campo, const QString &texto)
{
    // The column receives a Decimal parsed from the text, not the text itself.
    ds.FieldByName(QString::fromLatin1(campo))->SetAsDecimal(valor(texto));
}

QVariant inteiroOuZero(const QString &texto)
{
    // " 3102 " becomes 3102. Empty text or text with letters becomes 0, never null.
    bool ok = false;
    const int n = texto.trimmed().toInt(&ok);
    return ok ? n : 0;
}

QVariant dataOuNula(const QString &texto)
{
    // An empty or invalid date clears the column (null) instead of storing an invalid date.
    const QDate d = data(texto);
    return d.isValid() ? QVariant(d) : QVariant();
}

} // namespace itensimportacao

namespace kv {

// The ICMS amount is updated only when both the base and the rate are numbers. The part outside
// the base is worked out even when the rate is not.
void CalculaICMSImportacao(PainelItemImportacao &p)
{
    using namespace itensimportacao;
    if (const auto icms = imposto(p.BCICMS, p.AliqICMS))
        p.VLICMS = *icms;
    if (!TextoNumerico(p.Valor) || !TextoNumerico(p.BCICMS))
        return;
    // With value 1000 and base 800 the part outside is 200. With base 1200 the difference is
    // negative, so it is stored as 0.
    const Decimal fora = valor(p.Valor) - valor(p.BCICMS);
    p.VlOutros = TextoValor(fora.sign() < 0 ? Decimal() : fora);
}

void CalculaPISImportacao(PainelItemImportacao &p)
{
    if (const auto pis = itensimportacao::imposto(p.BCPis, p.AliqPis))
        p.VlPis = *pis;
    // The PIS base is copied to the duty's base every time, whether or not the PIS amount changed,
    // so it replaces any duty base typed earlier. The duty amount itself is not recomputed here.
    p.BCII = p.BCPis;
}

void CalculaCOFINSImportacao(PainelItemImportacao &p)
{
    if (const auto cofins = itensimportacao::imposto(p.BCCofins, p.AliqCofins))
        p.VlCofins = *cofins;
}

void CalculaIIImportacao(PainelItemImportacao &p)
{
    if (const auto ii = itensimportacao::imposto(p.BCII, p.AliqII))
        p.VlII = *ii;
}

void CalculaIPIImportacao(PainelItemImportacao &p)
{
    if (const auto ipi = itensimportacao::imposto(p.BCIPI, p.AliqIPI))
        p.VLIPI = *ipi;
}

void CalculaCreditoSNImportacao(PainelItemImportacao &p)
{
    using namespace itensimportacao;
    // The Simples credit is taken on the item's value, not on any base.
    if (TextoNumerico(p.Valor) && TextoNumerico(p.AliqCredSN))
        p.VlCredSN = TextoMilhar(centavos(valor(p.Valor) * valor(p.AliqCredSN) / Decimal(100)));
}

void SugereImpostosImportacao(PainelItemImportacao &p, const DadosOperacao &operacao, int fornecedor, int empresa)
{
    using namespace itensimportacao;
    // Nothing is suggested from a value that is no number: the item refuses it.
    if (!TextoNumerico(p.Valor))
        return;
    // A code that is not an integer becomes 0, which skips the latest-entry lookup.
    const int produto = p.Produto.trimmed().toInt();
    const int embalagem = p.Embalagem.trimmed().toInt();
    const Decimal v = valor(p.Valor);
    // The PIS and COFINS bases of the latest entry as shares of this item's
    // value; without a latest entry the shares are 0.
    Decimal basePis, baseCofins;
    if (produto > 0 && embalagem > 0 && !p.Valor.trimmed().isEmpty()) {
        // Only non-excluded entry invoices of operations with the same status and type and opnfcv
        // 'S' count. The newest emission date wins, and on a tie the highest invoice code.
        const auto ultima = AbreConsulta(
            QStringLiteral("select nficfopcod, nficstcod, nfialiqicms, nfibcicms, nfivl, nficsosncod, nfialiqcredsn, "
                           "nficstipicod, nfialiqipi, nficstpiscofinscod, nfialiqpis, nfibcpis, nfialiqcofins, "
                           "nfibccofins, nfivlisento, nfivloutrasdesp from nf join nfi on nfinfcod = nfcod join opnf "
                           "on nfopnfcod = opnfcod and opnfnat = 'E' and nfsta <> 'EX' and opnfcv = 'S' where "
                           "opnfsta = :0 and opnftopnfcod =:1 and nfiprocod =:2 and nfiuvecod = :3 and nfparcod =:4 "
                           "and nfempparcod =:5 order by nfdtemi desc, nfcod desc limit 1"),
            QVariantList{operacao.status.trimmed(), operacao.tipoOperacao.trimmed(), produto, embalagem, fornecedor,
                         empresa});
        if (!ultima->IsEmpty()) {
            const TDataSet &u = *ultima;
            // Each base and amount of that entry as the same share of this
            // item's value.
            const auto parte = [&](const char *coluna) {
                // If the latest entry had nfivl 500 and base 400, an item of value 1000 gets a
                // base of 800.00. When the latest value is 0 the share is 0.
                return mesmaParte(DecimalCampo(u, coluna), DecimalCampo(u, "nfivl"), v);
            };
            p.CFOP = TextoCampo(u, "nficfopcod");
            p.CST = TextoCampo(u, "nficstcod");
            // Each rate is set before its Calcula call, because those functions read both the base
            // and the rate from the panel.
            p.AliqICMS = TextoMilhar(DecimalCampo(u, "nfialiqicms"));
            p.BCICMS = TextoValor(parte("nfibcicms"));
            CalculaICMSImportacao(p);
            p.CSOSN = TextoCampo(u, "nficsosncod");
            p.AliqCredSN = TextoValor(DecimalCampo(u, "nfialiqcredsn"));
            CalculaCreditoSNImportacao(p);
            p.CSTIPI = TextoCampo(u, "nficstipicod");
            p.AliqIPI = TextoValor(DecimalCampo(u, "nfialiqipi"));
            p.CSTPisCofins = TextoCampo(u, "nficstpiscofinscod");
            p.AliqPis = TextoValor(DecimalCampo(u, "nfialiqpis"));
            // The PIS and COFINS bases become this item's whole value. The shares of the latest
            // entry are kept in basePis and baseCofins and replace a base only when it is not
            // positive.
            p.BCPis = TextoMilhar(centavos(v));
            CalculaPISImportacao(p);
            p.AliqCofins = TextoValor(DecimalCampo(u, "nfialiqcofins"));
            p.BCCofins = TextoMilhar(centavos(v));
            CalculaCOFINSImportacao(p);
            basePis = parte("nfibcpis");
            baseCofins = parte("nfibccofins");
            p.VlIsento = TextoValor(parte("nfivlisento"));
            p.OutrasDesp = TextoValor(parte("nfivloutrasdesp"));
        }
    }
    const auto configuracao = configuracaoPisCofins(operacao.codigo, empresa, produto);
    // The configuration's CST and rates replace those of the latest entry. A base already positive
    // (the value set above, or one typed before) is kept.
    if (!configuracao->IsEmpty() && !TextoCampo(*configuracao, "piscst").isEmpty()) {
        p.CSTPisCofins = TextoCampo(*configuracao, "piscst");
        p.AliqPis = TextoValor(DecimalCampo(*configuracao, "pisaliq"));
        if (valor(p.BCPis).sign() <= 0)
            p.BCPis = TextoValor(basePis);
        CalculaPISImportacao(p);
        p.AliqCofins = TextoValor(DecimalCampo(*configuracao, "cofinsaliq"));
        if (valor(p.BCCofins).sign() <= 0)
            p.BCCofins = TextoValor(baseCofins);
        CalculaCOFINSImportacao(p);
    }
    // With no positive duty base, the duty takes the PIS base. The duty amount is then recomputed,
    // and stays as it was when either figure is not a number.
    if (valor(p.BCII).sign() <= 0)
        p.BCII = p.BCPis;
    CalculaIIImportacao(p);
}

void ValidaItemImportacao(PainelItemImportacao &p, const DadosOperacao &operacao, int empresa)
{
    using namespace itensimportacao;
    // A text a lookup closed without a choice left in the field ("1,2", a
    // reference not found) is no product.
    if (!kv::CodigoInteiro(p.Produto.trimmed()))
        recusa("Informe o produto deste item.", "Edit10");
    // A figure that is no number is refused before any is rewritten.
    for (const auto &[coluna, campo] : ColunasPainel)
        if (!TextoNumerico(p.*campo))
            throw ERecusaItemImportacao(QStringLiteral("Valor inválido: \"") + (p.*campo).trimmed()
                                            + QStringLiteral("\"."),
                                        QString());
    // Checks run in a fixed order and the first failure raises, so the user is told about one
    // field at a time. Rewrites made before a refusal stay in the panel.
    if (valor(p.Qtde).sign() <= 0)
        recusa("A quantidade do item deve ser maior que zero!", "EditQtde");
    if (valor(p.Mult).sign() <= 0)
        recusa("O multiplicador do item deve ser maior que zero!", "EditMult");
    // The value is rewritten before its sign is tested, so the test reads the figure as it will be
    // shown.
    p.Valor = TextoValor(valor(p.Valor));
    if (valor(p.Valor).sign() <= 0)
        recusa("O valor total do item deve ser maior que zero!", "EditValor");
    // These rewrites change the caller's panel, so the screen shows the normalized figures.
    for (QString *t : {&p.AliqICMS, &p.BCICMS, &p.VlIsento, &p.VlOutros, &p.VLIPI})
        *t = TextoValor(valor(*t));
    if (p.CST.trimmed().toInt() <= 0)
        recusa("Informe a CST do ICMS!", "EditCST");
    if (p.CFOP.trimmed().toInt() <= 0)
        recusa("Informe o CFOP!", "EditCFOP");
    for (QString *t : {&p.DespNRat, &p.OutrasDesp})
        *t = TextoValor(valor(*t));
    const auto configuracao = configuracaoPisCofins(operacao.codigo, empresa, p.Produto.trimmed().toInt());
    // No edit is named, so the refusal focuses no field.
    if (configuracao->IsEmpty() || TextoCampo(*configuracao, "piscst").isEmpty())
        recusa("Não foi encontrado um CST de PIS/COFINS configurado para esse produto.", "");
    // The digit test comes first: an untouched date gets "Informe...", and a date with digits that
    // does not parse gets "A data está incorreta."
    if (!temDigitos(p.DIdtReg))
        recusa("Informe a Data de Registro da Declaração de Importação corretamente.", "EditDIdtReg");
    if (!data(p.DIdtReg).isValid())
        recusa("A data está incorreta.", "EditDIdtReg");
    if (p.DIUF.trimmed().isEmpty())
        recusa("Informe a UF do Desembaraço Aduaneiro.", "");
    if (!temDigitos(p.DIDtDesemb))
        recusa("Informe a Data do Desembaraço Aduaneiro corretamente.", "EditDIDtDesemb");
    // A number, stored as one: a text with a digit in it would be stored as 0.
    if (!kv::CodigoInteiro(p.DIAdicao.trimmed()))
        recusa("Informe o número de adição.", "EditDIAdicao");
    if (!data(p.DIDtDesemb).isValid())
        recusa("A data está incorreta.", "EditDIDtDesemb");
}

void GravaItemImportacao(TDMImportacao &dm, const PainelItemImportacao &p, const QDateTime &momento)
{
    using namespace itensimportacao;
    TQuery &itens = dm.QNFI;
    const TQuery &nf = dm.QNF;
    const int produto = p.Produto.trimmed().toInt();
    const int embalagem = p.Embalagem.trimmed().toInt();
    // A second item with the same product and packaging overwrites the first row instead of adding
    // a new one.
    if (itens.Locate(QStringLiteral("nfiprocod;nfiuvecod"), QVariantList{produto, embalagem}))
        itens.Edit();
    else {
        // The new number is the row count plus one. If rows 1, 2 and 3 are kept and 2 is removed,
        // the next item would get 3 again, so RenumeraItensImportacao must run after a removal.
        const int seguinte = itens.RecordCount() + 1;
        itens.Append();
        define(itens, "nfiseq", seguinte);
    }
    // Any failure cancels the pending edit or append, so the cache keeps no half-filled row, and
    // the error is passed on.
    try {
        for (const char *c : {"nficadusuparcod", "nfialtusuparcod"})
            define(itens, c, CodigoUsuario);
        for (const char *c : {"nficadhorario", "nfialthorario"})
            define(itens, c, momento);
        define(itens, "nfiprocod", produto);
        define(itens, "prodes", p.ProDes);
        define(itens, "proref", p.ProRef);
        define(itens, "nfiuvecod", embalagem);
        define(itens, "nfiuvedes", p.UveDes);
        define(itens, "nfiuveun", p.UN);
        // Every mapped column is filled, including nfibcfcp, which receives the ICMS base.
        for (const auto &[coluna, campo] : ColunasPainel)
            defineValor(itens, coluna, p.*campo);
        const Decimal total = valor(p.Valor);
        // Rounded to four places half-even: a total of 100 over a quantity of 3 gives 33.3333. The
        // table unit price gets the same figure.
        const Decimal unitario = total.divide(valor(p.Qtde), 4, Rounding::HalfEven);
        for (const char *c : {"nfivlunit", "nfivltabunit"})
            itens.FieldByName(QString::fromLatin1(c))->SetAsDecimal(unitario);
        // The item's supplier is always taken from the header, not from the panel.
        define(itens, "nfiforparcod", InteiroCampo(nf, "nfparcod"));
        define(itens, "nficfopcod", inteiroOuZero(p.CFOP));
        define(itens, "nficstcod", p.CST.trimmed());
        define(itens, "nficsosncod", inteiroOuZero(p.CSOSN));
        define(itens, "nficstipicod", p.CSTIPI.trimmed());
        define(itens, "nficstpiscofinscod", p.CSTPisCofins.trimmed());
        define(itens, "nfiimpdecimportnum", p.DInum.trimmed());
        define(itens, "nfiimpdecimportdt", dataOuNula(p.DIdtReg));
        define(itens, "nfiimpcodexportador", p.DICodExport.trimmed());
        define(itens, "nfiimpufdesembaraco", p.DIUF.trimmed());
        define(itens, "nfiimplocaldesembaraco", p.DILocal.trimmed());
        define(itens, "nfiimpdtdesembaraco", dataOuNula(p.DIDtDesemb));
        define(itens, "nfiimpnumadicao", inteiroOuZero(p.DIAdicao));
        // The header's freight and insurance by value, unrounded: the save
        // spreads them again to cents.
        const Decimal produtos = DecimalCampo(nf, "nfvlpro");
        itens.FieldByName(QStringLiteral("nfivlseguro"))
            ->SetAsDecimal(Proporcional(DecimalCampo(nf, "nfvlseguro"), total, produtos));
        itens.FieldByName(QStringLiteral("nfivlfrete"))
            ->SetAsDecimal(Proporcional(DecimalCampo(nf, "nfvlfrete"), total, produtos));
        // What of the ICMS base is neither the value, its IPI nor its other
        // expenses: duty, PIS, COFINS, fees and the ICMS itself.
        itens.FieldByName(QStringLiteral("nfivloutrasdespforn"))
            ->SetAsDecimal(valor(p.BCICMS) - total - valor(p.VLIPI) - valor(p.OutrasDesp));
        // The flags are set while the row is still in edit, so they are posted together with it.
        DefineCreditosItemImportacao(itens, produto);
        itens.Post();
    } catch (...) {
        itens.Cancel();
        throw;
    }
}

// The company used is the global CodigoEmpresa, not the invoice's header. The ICMS and IPI flags
// come from the product's stock record, and the PIS/COFINS flag from the company.
void DefineCreditosItemImportacao(TDataSet &itens, int produto)
{
    using itensimportacao::define;
    const QVariantList produtoEmpresa{produto, CodigoEmpresa};
    define(itens, "nfiaprovcredicms",
           RetornaValor(QStringLiteral("select estaprovcredicms from est where estprocod =:0 and estempparcod =:1"),
                        produtoEmpresa));
    define(itens, "nfiaprovcredpiscofins",
           RetornaValor(QStringLiteral("select empaprovcredpiscofins from emp where empparcod=:0"), CodigoEmpresa));
    define(itens, "nfiaprovcredipi",
           RetornaValor(QStringLiteral("select estaprovcredipi from est where estprocod =:0 and estempparcod =:1"),
                        produtoEmpresa));
}

PainelItemImportacao PainelDoItem(const TDataSet &itens)
{
    using namespace itensimportacao;
    PainelItemImportacao p;
    // Texts are trimmed, so the panel shows no padding from fixed-width columns.
    const auto texto = [&itens](const char *c) {
        return itens.FieldByName(QString::fromLatin1(c))->AsString().trimmed();
    };
    const auto dataTexto = [&itens](const char *c) {
        const TField *f = itens.FieldByName(QString::fromLatin1(c));
        // A null date shows as empty text, which the check then treats as not filled in.
        return f->IsNull() ? QString() : f->AsDateTime().date().toString(QStringLiteral("dd/MM/yyyy"));
    };
    p.Produto = texto("nfiprocod");
    p.Embalagem = texto("nfiuvecod");
    p.ProDes = texto("prodes");
    p.ProRef = texto("proref");
    p.UveDes = texto("nfiuvedes");
    p.UN = texto("nfiuveun");
    for (const auto &[coluna, campo] : ColunasPainel)
        p.*campo = DecimalCampo(itens, coluna).format(u"#0.00");
    // The FCP base is written from the ICMS base; the ICMS base's own
    // column is the one shown.
    p.BCICMS = DecimalCampo(itens, "nfibcicms").format(u"#0.00");
    p.CFOP = texto("nficfopcod");
    p.CST = texto("nficstcod");
    p.CSOSN = texto("nficsosncod");
    p.CSTIPI = texto("nficstipicod");
    p.CSTPisCofins = texto("nficstpiscofinscod");
    p.DInum = texto("nfiimpdecimportnum");
    p.DIdtReg = dataTexto("nfiimpdecimportdt");
    p.DICodExport = texto("nfiimpcodexportador");
    p.DIUF = texto("nfiimpufdesembaraco");
    p.DILocal = texto("nfiimplocaldesembaraco");
    p.DIDtDesemb = dataTexto("nfiimpdtdesembaraco");
    p.DIAdicao = texto("nfiimpnumadicao");
    return p;
}

void RenumeraItensImportacao(TDataSet &itens)
{
    // Each row is put in edit and posted in turn, numbered from 1 in the order they are walked:
    // rows numbered 1, 3, 4 become 1, 2, 3.
    int n = 0;
    PercorreLinhas(itens, [&] {
        itens.Edit();
        itens.FieldByName(QStringLiteral("nfiseq"))->SetAsInteger(++n);
        itens.Post();
    });
}

TotaisItensImportacao TotalizaItensImportacao(TDataSet &itens)
{
    TotaisItensImportacao t;
    // An inactive or empty dataset gives totals that are all zero.
    if (!itens.Active() || itens.IsEmpty())
        return t;
    PercorreLinhas(itens, [&] {
        t.BCICMS += DecimalCampo(itens, "nfibcicms");
        t.VLICMS += DecimalCampo(itens, "nfivlicms");
        t.Frete += DecimalCampo(itens, "nfivlfrete");
        // The discount is added from the row even though the panel never sets it.
        t.Desconto += DecimalCampo(itens, "nfivldesc");
        t.Isento += DecimalCampo(itens, "nfivlisento");
        t.IPI += DecimalCampo(itens, "nfivlipi");
        t.VlProdutos += DecimalCampo(itens, "nfivl");
        t.DespNaoRateadas += DecimalCampo(itens, "nfivldespnrat");
    });
    return t;
}

} // namespace kv

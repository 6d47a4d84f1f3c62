/*
 * Builds and saves complementary invoices without a window. An item is judged changed on eight tax
 * columns by decimal value, with null kept distinct from zero, and TotalizaComplemento sums only
 * the flagged items. GravaComplemento checks the input first. Inside one transaction it locks the
 * base invoice, picks the number, and writes the nf header, the changed items numbered from 1 and
 * one nfe row. The base-invoice list is assembled as statement lines, and FiltroStatusComplemento
 * supplies one extra filter line read from the operation register.
 */
#include "invoicing/issue/ComplementoNotaFiscal.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "invoicing/records/DocumentoOrigem.h"
#include "invoicing/records/InsereLinha.h"
#include "platform/db/Exceptions.h"

#include <algorithm>

namespace kv {

namespace {

// Ignores whether the conversion succeeded; the result starts as a default-constructed Decimal.
Decimal comoDecimalCompl(const QVariant &v)
{
    Decimal d;
    Decimal::fromVariant(v, &d);
    return d;
}

// A stored value bound as it is; numbers as their exact text.
QVariant vinculoCompl(const QVariant &v)
{
    // A Decimal is bound as its string, so the parameter carries its exact digits as text; every
    // other type passes through unchanged.
    return v.userType() == qMetaTypeId<Decimal>() ? QVariant(v.value<Decimal>().toString()) : v;
}

} // namespace

Decimal ValorImpostoComplemento(const Decimal &base, const Decimal &aliquota)
{
    // Example: base 1000.00 at rate 18 gives 18000.00 ÷ 100 = 180.00; base 12.25 at rate 2 gives
    // 0.245, an exact half, which rounds to the even 0.24.
    return base.multiply(aliquota).divide(Decimal(100)).round(2, Rounding::HalfEven);
}

const QStringList &ColunasAlteracaoComplemento()
{
    // Only these ICMS, ICMS ST and DIFAL columns decide whether an item changed; an edit to any
    // other column alone leaves the item out of the complement.
    static const QStringList c{QStringLiteral("nfibcicms"),     QStringLiteral("nfialiqicms"),
                               QStringLiteral("nfivlicms"),     QStringLiteral("nfibcicmsst"),
                               QStringLiteral("nfialiqicmsst"), QStringLiteral("nfivlicmsst"),
                               QStringLiteral("nfidifalpercicmsdest"), QStringLiteral("nfidifalvlicmsdest")};
    return c;
}

const QStringList &ColunasItemComplemento()
{
    // The space-separated list is split once, on first use. GravaComplemento writes these columns
    // of an item in this order and skips the ones the item lacks or holds as null.
    static const QStringList c = QStringLiteral(
        "nfiprocod nfiuvecod nfiuvedes nfiuveun nfiuvemult nfiqtde nfivl nfivltabunit nfivlunit nfialiqicms "
        "nfialiqicmsst nficstipicod nficstcod nficfopcod nfivlpis nfivlpautapis nfialiqpis nfivlcofins "
        "nfivlpautacofins nfialiqcofins nficstpiscofinscod nficsosncod nfialiqcredsn nfivlcredicmssn nficustoreal "
        "nficustocompra nfibcicms nfivlicms nfibcicmsst nfivlicmsst nfivloutrasdesp nfidifalpercicmsdest "
        "nfidifalvlicmsdest nfipercredbcicms nfipercredbcicmsst nfivlisento nfivloutros nfialiqipi nfivlipi "
        "nfiqtdedevolpend nfialiqicmsentr")
                                     .split(QLatin1Char(' '));
    return c;
}

bool ItemComplementoAlterado(const QVariantMap &antes, const QVariantMap &depois)
{
    for (const QString &c : ColunasAlteracaoComplemento()) {
        const QVariant a = antes.value(c), d = depois.value(c);
        // A column absent from a map reads as null. Null on only one side counts as a change even
        // when the other side is zero, and two nulls count as equal; otherwise both values are
        // read as Decimal and compared.
        if (a.isNull() != d.isNull() || (!a.isNull() && comoDecimalCompl(a) != comoDecimalCompl(d)))
            return true;
    }
    return false;
}

QStringList LinhasNotasBaseComplemento(int natureza, bool soEmissaoPropria, const QString &filtroAdicional)
{
    QStringList l;
    // The first line opens the statement with the partner and operation joins and binds the
    // company as :0. Every later line adds one more "and" condition, then the order; an empty
    // filtroAdicional still adds an empty line. The caller joins the lines.
    l << QStringLiteral("select distinct nfcod,nfnum,nfserie,nfempparcod,nfparcod,nfdtemi,nfvl, opnfcod,opnftopnfcod, "
                        "nfcadhorario,nfdevolnum,nfdevolserie,nftipoemissao,nfdevolnfcod, pardes from nf join par on "
                        "parcod = nfparcod join opnf on opnfcod = nfopnfcod and (nfsta<>'EX') and nfempparcod = :0");
    if (soEmissaoPropria)
        l << QStringLiteral("and nftipoemissao = 'P'");
    // The nature follows the kind: tcEntrada keeps entry operations, and any other value keeps
    // exit ones. Results come newest registration first, then highest number.
    l << filtroAdicional << QStringLiteral("and opnftopnfcod not in ('AJ')") << QStringLiteral("and nfsta <> 'NA'")
      << QStringLiteral("and opnftopnfcod <> 'IC'")
      << (natureza == tcEntrada ? QStringLiteral("and opnfnat = 'E'") : QStringLiteral("and opnfnat = 'S'"))
      << QStringLiteral("order by nfcadhorario desc, nfnum desc");
    return l;
}

QString FiltroStatusComplemento(int operacao)
{
    // The status comes from the register; quotes cannot reach the text.
    const QString status = RetornaValor(QStringLiteral("select opnfsta from opnf where opnfcod = :0"), operacao)
                               .toString()
                               .trimmed()
                               .remove(QLatin1Char('\''));
    // An operation with no register row gives an empty status, so the filter then asks for a blank
    // opnfsta.
    return QStringLiteral("and opnfsta = '%1'").arg(status);
}

TotaisComplemento TotalizaComplemento(const QList<ItemComplemento> &itens)
{
    // Every total starts at the default Decimal and grows only from flagged items.
    TotaisComplemento t;
    for (const ItemComplemento &i : itens) {
        if (!i.alterado)
            continue;
        t.bcicms += comoDecimalCompl(i.colunas.value(QStringLiteral("nfibcicms")));
        t.vlicms += comoDecimalCompl(i.colunas.value(QStringLiteral("nfivlicms")));
        t.bcicmsst += comoDecimalCompl(i.colunas.value(QStringLiteral("nfibcicmsst")));
        t.vlicmsst += comoDecimalCompl(i.colunas.value(QStringLiteral("nfivlicmsst")));
    }
    // Products, freight, insurance, other expenses, IPI and discount are all
    // zero on a complement: its value is its ST.
    t.vl = t.vlicmsst;
    return t;
}

ComplementoGravado GravaComplemento(const Complemento &c)
{
    // The checks run in this order, and the first failing one throws before any write. With an
    // empty item list this first check already throws, so its message is the one the user sees.
    if (std::none_of(c.itens.cbegin(), c.itens.cend(), [](const ItemComplemento &i) { return i.alterado; }))
        throw Exception(QStringLiteral("É necessário informar pelo menos um item para lançamento da Nota de "
                                       "Complemento"));
    if (c.operacao <= 0)
        throw Exception(QStringLiteral("Informe a operação da nota fiscal."));
    if (c.itens.isEmpty())
        throw Exception(QStringLiteral("Informe os itens da nota fiscal."));
    // Dates are compared by day only, so an emission later on the same day as the exit passes.
    if (c.saida.isValid() && c.emissao.isValid() && c.saida.date() < c.emissao.date())
        throw Exception(QStringLiteral("Data de emissão não pode ser posterior à data de saída."));

    ComplementoGravado r;
    // All writes below share one transaction; a throw anywhere inside it means none of them is
    // kept.
    GravaNaTransacao([&] {
        // The company is read once, so the header, the items and the NF-e row all carry the same
        // code.
        const int empresa = CodigoEmpresa;
        // The invoice it complements, locked and required live.
        if (c.base > 0)
            ExigeOrigemViva(c.base, DocumentoDerivado::Complemento);
        // Reads the operation's species, which is written as nfespecie, and its issuance type. A
        // missing operation row throws here even though c.operacao passed the positive check.
        const QVariantList op = RetornaValor(QStringLiteral("select opnfesp, opnftipoemissaonf from opnf where opnfcod = "
                                                            ":0"),
                                             c.operacao)
                                    .toList();
        if (op.isEmpty())
            throw Exception(QStringLiteral("Informe a operação da nota fiscal."));
        // Own issue: the company's sequence, whatever was typed.
        if (op.value(1).toString().trimmed().toUpper() != QLatin1String("T")) {
            // Any issuance type other than 'T' (after trimming and upper-casing) draws the number
            // and series from f_seqnf for the company and operation, ignoring c.numero and
            // c.serie. A non-positive number means there is no numbering layout and aborts the
            // save.
            const QVariantList n = RetornaValor(QStringLiteral("select numero,serie from f_seqnf(:0,:1)"),
                                                QVariantList{empresa, c.operacao})
                                       .toList();
            if (n.value(0).toInt() <= 0)
                throw Exception(QStringLiteral("Não foi possível encontrar um layout de numeração de nota para a "
                                               "operação: ")
                                + QString::number(c.operacao));
            r.nfnum = n.value(0).toInt();
            r.nfserie = n.value(1).toString();
        } else {
            // For an operation issued by others, the typed number and series are kept; a number of
            // zero is later stored as null.
            r.nfnum = c.numero;
            r.nfserie = c.serie;
        }
        // The key is taken from the sequence before the insert, so the items and the NF-e row can
        // reference it.
        r.nfcod = RetornaValor(QStringLiteral("select nextval('nf_nfcod_seq')")).toInt();
        const TotaisComplemento t = TotalizaComplemento(c.itens);
        r.nfvl = t.vl;
        const QDateTime agora = DataHoraServidor();
        // The base invoice's number and series are copied into nfdevolnum and nfdevolserie; with
        // no base, nfdevolnfcod is written as null.
        const QVariantList base =
            RetornaValor(QStringLiteral("select nfnum, nfserie from nf where nfcod = :0"), c.base).toList();
        const Decimal zero;
        // The header is written with status 'FT', model 55 and freight type 'C'. Every money
        // column other than nfvl and the ICMS/ST totals is zero text. Emission and exit default to
        // the server time when not given, and nftipoemissao is 'P' for an exit complement and 'T'
        // for an entry.
        InsereLinha("nf",
                    {"nfcod", "nfsta", "nfempparcod", "nfcadusuparcod", "nfcadhorario", "nfdtemi", "nfdtsai",
                     "nftipofrete", "nfvldesc", "nfmodelo", "nfparcod", "nfopnfcod", "nfdevolnum", "nfdevolserie",
                     "nfdevolnfcod", "nfespecie", "nftipoemissao", "nfnum", "nfserie", "nfpesobruto", "nfpesoliq",
                     "nfvol", "nfvl", "nfvlpro", "nfbcicms", "nfvlicms", "nfbcicmsst", "nfvlicmsst", "nfvlfrete",
                     "nfvlseguro", "nfvloutrasdesp", "nfvlipi", "nfvlisento", "nfvloutros", "nfobs"},
                    {r.nfcod, QStringLiteral("FT"), empresa, CodigoUsuario, agora,
                     c.emissao.isValid() ? QVariant(c.emissao) : QVariant(agora),
                     c.saida.isValid() ? QVariant(c.saida) : QVariant(agora), QStringLiteral("C"), zero.toString(),
                     QStringLiteral("55"), c.parceiro, c.operacao, base.value(0), base.value(1),
                     c.base > 0 ? QVariant(c.base) : QVariant(), op.value(0),
                     c.tipo == tcSaida ? QStringLiteral("P") : QStringLiteral("T"),
                     r.nfnum > 0 ? QVariant(r.nfnum) : QVariant(), r.nfserie, zero.toString(), zero.toString(),
                     zero.toString(), r.nfvl.toString(), zero.toString(), t.bcicms.toString(), t.vlicms.toString(),
                     t.bcicmsst.toString(), t.vlicmsst.toString(), zero.toString(), zero.toString(), zero.toString(),
                     zero.toString(), zero.toString(), zero.toString(),
                     c.observacao.isEmpty() ? QVariant() : QVariant(c.observacao)});
        // seq counts only the items actually written, so when items 1 and 3 are flagged they are
        // stored as nfiseq 1 and 2.
        int seq = 0;
        for (const ItemComplemento &i : c.itens) {
            if (!i.alterado)
                continue;
            QStringList colunas{"nficadusuparcod", "nficadhorario", "nfiseq", "nfinfcod", "nfinfempparcod",
                                "nfinfparcod", "nfinfnum", "nfinfserie"};
            QVariantList valores{CodigoUsuario, agora, ++seq, r.nfcod, empresa, c.parceiro,
                                 r.nfnum > 0 ? QVariant(r.nfnum) : QVariant(), r.nfserie};
            // Only stored columns that the item holds with a non-null value are added, so the
            // others take the table's defaults.
            for (const QString &col : ColunasItemComplemento()) {
                const QVariant v = i.colunas.value(col);
                if (v.isNull() || !v.isValid())
                    continue;
                colunas << col;
                valores << vinculoCompl(v);
            }
            InsereLinha("nfi", colunas, valores);
        }
        QStringList colunasNfe{"nfecadusuparcod", "nfecadhorario", "nfenfempparcod", "nfenfparcod", "nfenfnum",
                               "nfenfserie", "nfenfcod"};
        QVariantList valoresNfe{CodigoUsuario, agora, empresa, c.parceiro,
                                r.nfnum > 0 ? QVariant(r.nfnum) : QVariant(), r.nfserie, r.nfcod};
        // The caller's NF-e entries are appended as extra columns, with their keys used as column
        // names exactly as given.
        for (auto it = c.nfe.cbegin(); it != c.nfe.cend(); ++it) {
            colunasNfe << it.key();
            valoresNfe << it.value();
        }
        InsereLinha("nfe", colunasNfe, valoresNfe);
    });
    // The key, number, series and value are returned only after the transaction body ran without
    // throwing.
    return r;
}

} // namespace kv

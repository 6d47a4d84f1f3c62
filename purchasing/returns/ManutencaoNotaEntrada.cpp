/*
 * Checks and saves corrections to a recorded entry invoice. The two column lists limit what the
 * save may write: only header and item keys that appear in them reach the update statements, each
 * bound as a numbered parameter. The key, date and total checks use no database. The instalment
 * check reads nf, cpr and nfpg. Each check returns an empty string to pass, or else the refusal
 * text. The save runs in one transaction: it locks the nf row, repeats the instalment check on the
 * locked values, then updates nf, the nfi items and the nfe row, so a refusal throws before
 * anything is written.
 */
#include "purchasing/returns/ManutencaoNotaEntrada.h"

#include "core/RotinasData.h"
#include "core/RotinasTexto.h"
#include "core/SqlHelpers.h"
#include "dfe/nfe/issuing/RotinasNFe.h"
#include "platform/db/Exceptions.h"

#include <QStringList>
#include <QVariantList>

namespace kv {

// The save skips any item key not in this list, so a key outside it never reaches the nfi update.
const QStringList &ColunasItemManNF()
{
    static const QStringList c{
        "nfivl", "nfiaprovcredicms", "nficfopcod", "nficsosncod", "nficstcod", "nfibcicms", "nfialiqicms",
        "nfivlicms", "nfibcicmsst", "nfivlicmsst", "nficstpiscofinscod", "nfibcpis", "nfialiqpis", "nfibcqtpis",
        "nfivlpautapis", "nfivlpis", "nfibccofins", "nfialiqcofins", "nfibcqtcofins", "nfivlpautacofins", "nfivlcofins",
        "nficstipicod", "nfialiqipi", "nfivlipi", "nfivlisento", "nfivloutros", "nfivldespnrat", "nfivlfrete",
        "nficbenef"};
    return c;
}

// The save skips any header key not in this list; nfparcod and nfvl from it also feed the
// instalment check.
const QStringList &ColunasCabecalhoManNF()
{
    static const QStringList c{"nfdtemi", "nfdtsai", "nfcadhorario", "nfparcod", "nfmodelo", "nfpesoliq",
                               "nfpesobruto", "nfespecievolume", "nfvol", "nftranspcod", "nfbcicms", "nfvlicms",
                               "nfvlfrete", "nfvlipi", "nfbcicmsst", "nfvlicmsst", "nfvlpro", "nfvl"};
    return c;
}

// The trimmed text is refused when empty or longer than 55 characters. `chave` is overwritten with
// its digits before validation, so even a refused key comes back reduced to digits.
QString RecusaChaveManNF(QString &chave, int numero, const QString &serie)
{
    const QString digitada = chave.trimmed();
    if (digitada.isEmpty() || digitada.size() > 55)
        return QStringLiteral("Informe a chave da nota fiscal.");
    chave = SoDigitos(digitada);
    if (!ValidaChaveNFe(chave))
        return QStringLiteral("Chave Inválida.");
    // Digits 25 to 33 (zero-based) of the NF-e key hold the invoice number. The toInt round trip
    // drops leading zeros, so "000001234" compares as "1234" against the number typed.
    const QString numeroChave = QString::number(chave.mid(25, 9).toInt());
    if (numeroChave != QString::number(numero))
        return QStringLiteral("Número de Nota na chave diferente do número de nota informado.\r\nNúmero da Nota na chave  :")
               + numeroChave + QStringLiteral("\r\n") + QStringLiteral("Número da Nota informado :")
               + QString::number(numero);
    // Digits 22 to 24 hold the series, also stripped of leading zeros ("001" becomes "1"), and
    // compared with the series text only trimmed.
    const QString serieChave = QString::number(chave.mid(22, 3).toInt());
    if (serieChave != serie.trimmed())
        return QStringLiteral("Série da Nota na chave diferente da série informada.\r\nSérie na chave  :") + serieChave
               + QStringLiteral("\r\n") + QStringLiteral("Série informada :") + serie.trimmed();
    return {};
}

PerguntaSaidaManNF PerguntaDataSaidaManNF(const QDate &emissao, const QDate &saida)
{
    // An invalid emission or exit date asks nothing.
    if (!emissao.isValid() || !saida.isValid())
        return PerguntaSaidaManNF::Nenhuma;
    // Whole days from emission to exit: 8, 9 or 10 give SeteDias, 11 or more give DezDias, and 7
    // or fewer (negative included) give Nenhuma.
    const qint64 d = emissao.daysTo(saida);
    if (d > 7 && d >= 11)
        return PerguntaSaidaManNF::DezDias;
    if (d > 7)
        return PerguntaSaidaManNF::SeteDias;
    return PerguntaSaidaManNF::Nenhuma;
}

// Nenhuma yields an empty text, so an empty result means there is nothing to ask.
QString TextoPerguntaSaidaManNF(PerguntaSaidaManNF pergunta)
{
    switch (pergunta) {
    case PerguntaSaidaManNF::DezDias:
        return QStringLiteral("A data de saída não pode exceder em mais de 10(dez) dias a data de emissão! Deseja lançar "
                              "mesmo assim?");
    case PerguntaSaidaManNF::SeteDias:
        return QStringLiteral("A data de saída pode estar errada. Ela supera em 7(sete) dias a data de emissão. Deseja "
                              "continuar?");
    case PerguntaSaidaManNF::Nenhuma:
        break;
    }
    return {};
}

// Checked in this order, and the first refusal found is returned: exit before emission, emission
// after `agora`'s day, exit after `agora`'s day.
QString RecusaDatasManNF(const QDateTime &emissao, const QDateTime &saida, const QDateTime &agora)
{
    if (SaidaAntesDaEmissao(emissao, saida))
        return QStringLiteral("Data de emissão não pode ser posterior à data de saída.");
    if (DataPosteriorAoDia(emissao, agora))
        return QStringLiteral("Data de emissão não pode ser posterior à data atual.");
    if (DataPosteriorAoDia(saida, agora))
        return QStringLiteral("A data de saída não pode ser posterior à data atual.");
    return {};
}

// Both totals are written into `cabecalho` before the comparison: nfvlpro is the sum of nfivl, and
// nfvl is nfivl + nfivlfrete + nfivlseguro + nfivlicmsst + nfivlipi + nfivloutrasdesp − nfivldesc.
QString RecusaTotaisManNF(QMap<QString, Decimal> &cabecalho, const QList<QMap<QString, Decimal>> &itens)
{
    const auto soma = [&](const char *coluna) {
        Decimal s;
        for (const auto &i : itens)
            s += i.value(QLatin1String(coluna));
        return s;
    };
    cabecalho[QStringLiteral("nfvlpro")] = soma("nfivl");
    cabecalho[QStringLiteral("nfvl")] = soma("nfivl") + soma("nfivlfrete") + soma("nfivlseguro") + soma("nfivlicmsst")
                                        + soma("nfivlipi") + soma("nfivloutrasdesp") - soma("nfivldesc");
    static const struct {
        const char *cabecalho, *item, *rotulo;
    } pares[] = {{"nfvlpro", "nfivl", "Vl Prod."},           {"nfbcicms", "nfibcicms", "BC. ICMS"},
                 {"nfvlicms", "nfivlicms", "Vl ICMS"},       {"nfbcicmsst", "nfibcicmsst", "BC ICMSST"},
                 {"nfvlicmsst", "nfivlicmsst", "Vl ICMSST"}, {"nfvlfrete", "nfivlfrete", "Vl Frete"},
                 {"nfvlseguro", "nfivlseguro", "Vl Seguro"}, {"nfvldesc", "nfivldesc", "nfvldesc"},
                 {"nfvlipi", "nfivlipi", "nfvlipi"},         {"nfvlisento", "nfivlisento", "Vl Isento"}};
    for (const auto &p : pares) {
        // The values are compared as text formatted to two decimals, so values that format alike
        // pass: 10.004 in the header against 10.001 in the items both show as 10,00.
        const QString cab = cabecalho.value(QLatin1String(p.cabecalho)).format(u"#,##0.00");
        const QString its = soma(p.item).format(u"#,##0.00");
        if (cab != its)
            return QStringLiteral("Campo :") + QLatin1String(p.rotulo)
                   + QStringLiteral(". Valor do cabeçalho difere do somatório dos ítens.") + QStringLiteral("\r\n")
                   + QStringLiteral("Vl. Cab. :") + cab + QStringLiteral("\r\n") + QStringLiteral("Vl. Itens:") + its
                   + QStringLiteral("\r\n");
    }
    return {};
}

// The stored supplier and total of nf, not the new ones, decide whether this save changes the
// supplier or the total.
QString RecusaParcelasManNF(int nfcod, int parceiro, const Decimal &total)
{
    const QVariantList nota =
        RetornaValor(QStringLiteral("select nfparcod, nfvl from nf where nfcod = :0"), nfcod).toList();
    const int fornecedor = nota.value(0).toInt();
    Decimal gravado;
    Decimal::fromVariant(nota.value(1), &gravado);
    // This screen does not touch payables: once they are written, by the
    // entry's code or by its number, series and supplier, the supplier and
    // the total stay.
    const bool pagar = ExisteRegistro(
        QStringLiteral("select 1 from cpr join nf on nfcod = :0 and cprempparcod = nfempparcod where cprnfcod = nfcod "
                       "or (cprdocnum = nfnum and cprdocserie = nfserie and cprparcod = nfparcod)"),
        nfcod);
    // Instalments not posted yet become payables of their own sum later,
    // found by the entry's supplier, number and series.
    const QVariantList parcelas =
        RetornaValor(QStringLiteral("select count(*), coalesce(sum(nfpgv), 0) from nfpg join nf on nfcod = :0 and "
                                    "nfpgnfempparcod = nfempparcod and nfpgnfparcod = nfparcod and nfpgnfnum = nfnum "
                                    "and nfpgnfserie = nfserie"),
                     nfcod)
            .toList();
    // Instalments count only when at least one nfpg row matches the company, supplier, number and
    // series of the nf row.
    const bool temParcelas = parcelas.value(0).toInt() > 0;
    // A new supplier is refused with the payables message when payables exist, or else with the
    // instalments message when instalments exist. With neither, the change passes.
    if (parceiro != fornecedor) {
        if (pagar)
            return QString::fromUtf8(MensagemFornecedorComPagarManNF);
        if (temParcelas)
            return QString::fromUtf8(MensagemFornecedorComParcelasManNF);
    }
    // With payables, the total may change only within rounding: a stored 100.00 and a new 100.004
    // both round to 100.00 and pass.
    if (pagar && gravado.round(2) != total.round(2))
        return QString::fromUtf8(MensagemTotalComPagarManNF);
    Decimal soma;
    Decimal::fromVariant(parcelas.value(1), &soma);
    // Without payables, the total must equal the instalments' sum: a total of 90.00 against
    // instalments summing to 100.00 is refused. With no instalments there is nothing to compare.
    if (!pagar && temParcelas && soma.round(2) != total.round(2))
        return QStringLiteral("O valor total da nota fiscal (") + total.round(2).format(u"#,##0.00")
               + QStringLiteral(") difere da soma das parcelas lançadas (") + soma.round(2).format(u"#,##0.00")
               + QStringLiteral(").");
    return {};
}

void GravaManutencaoNotaEntrada(const GravacaoManNF &g)
{
    GravaNaTransacao([&] {
        // The invoice row is locked first: the entry's saves write its
        // instalments and payables under the same row, so what is read
        // below stays as it is until this commits.
        const QVariantList gravado = RetornaValor(QStringLiteral("select nfparcod, nfvl from nf where nfcod = :0 "
                                                                 "for update"),
                                                  QVariantList{g.nfcod})
                                         .toList();
        // A value the save does not bring falls back to the stored one. A save without nfparcod or
        // nfvl is therefore checked against the current supplier and total.
        const QVariant parceiro = g.cabecalho.value(QStringLiteral("nfparcod"), gravado.value(0));
        Decimal total;
        Decimal::fromVariant(g.cabecalho.value(QStringLiteral("nfvl"), gravado.value(1)), &total);
        const QString recusa = RecusaParcelasManNF(g.nfcod, parceiro.toInt(), total);
        if (!recusa.isEmpty())
            throw Exception(recusa);
        QStringList sets;
        QVariantList valores;
        for (const QString &c : ColunasCabecalhoManNF()) {
            if (!g.cabecalho.contains(c))
                continue;
            // Placeholders are numbered by position in `valores`, so a skipped column leaves no
            // gap. With only nfdtemi and nfvl present they become :0 and :1, the audit columns :2
            // to :4, and the key :5.
            sets << c + QStringLiteral(" = :") + QString::number(valores.size());
            valores << g.cabecalho.value(c);
        }
        sets << QStringLiteral("nfaltusuparcod = :%1").arg(valores.size());
        valores << g.usuario;
        sets << QStringLiteral("nfalthorario = :%1").arg(valores.size());
        valores << DataHoraServidor();
        // The observation is written on every save, even when empty.
        sets << QStringLiteral("nfobs = :%1").arg(valores.size());
        valores << g.observacao;
        valores << g.nfcod;
        ExecutaSQL(QStringLiteral("update nf set ") + sets.join(QStringLiteral(", "))
                       + QStringLiteral(" where nfcod = :%1").arg(valores.size() - 1),
                   valores);
        // Every tax column the grid lets the user change is stored.
        for (const ItemManNF &i : g.itens) {
            QStringList is;
            QVariantList iv;
            for (const QString &c : ColunasItemManNF()) {
                if (!i.valores.contains(c))
                    continue;
                is << c + QStringLiteral(" = :") + QString::number(iv.size());
                iv << i.valores.value(c);
            }
            // An item carrying none of the listed columns issues no update.
            if (is.isEmpty())
                continue;
            // The key values go last, so the three highest placeholders address nfinfcod,
            // nfiprocod and nfiuvecod.
            iv << g.nfcod << i.produto << i.embalagem;
            ExecutaSQL(QStringLiteral("update nfi set ") + is.join(QStringLiteral(", "))
                           + QStringLiteral(" where nfinfcod = :%1 and nfiprocod = :%2 and nfiuvecod = :%3")
                                 .arg(iv.size() - 3)
                                 .arg(iv.size() - 2)
                                 .arg(iv.size() - 1),
                       iv);
        }
        // An empty key is bound as a null QVariant, so an existing nfe row gets its key cleared
        // rather than set to empty text.
        const QVariant chave = g.chave.isEmpty() ? QVariant() : QVariant(g.chave);
        // An existing nfe row is updated with the key and the audit columns. A new one is inserted
        // only for a non-empty key, copying nfempparcod, nfparcod, nfnum and nfserie from the nf
        // row.
        if (ExisteRegistro(QStringLiteral("select 1 from nfe where nfenfcod = :0"), g.nfcod))
            ExecutaSQL(QStringLiteral("update nfe set nfechave = :0, nfealtusuparcod = :1, nfealthorario = "
                                      "localtimestamp where nfenfcod = :2"),
                       QVariantList{chave, g.usuario, g.nfcod});
        else if (!g.chave.isEmpty())
            ExecutaSQL(QStringLiteral("insert into nfe (nfenfcod, nfenfempparcod, nfenfparcod, nfenfnum, nfenfserie, "
                                      "nfechave, nfecadusuparcod, nfecadhorario) select nfcod, nfempparcod, nfparcod, "
                                      "nfnum, nfserie, :0, :1, localtimestamp from nf where nfcod = :2"),
                       QVariantList{chave, g.usuario, g.nfcod});
    });
}

} // namespace kv

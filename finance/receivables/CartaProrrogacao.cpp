/*
 * Builds and prints letters telling a supplier that payment dates were extended.
 * MontaConsultaProrrogacoes produces the listing statement and its bound values.
 * ParcelasProrrogadas pairs each open instalment of an invoice's payable title with the one it
 * replaced. LinhasCartaProrrogacao lays one letter out as fixed-width text lines, and
 * ImprimeCartasProrrogacao sends a list of such letters, in copies, to a SaidaImpressao, breaking
 * pages every kLinhasPaginaCarta lines.
 */
#include "finance/receivables/CartaProrrogacao.h"

#include "core/Documentos.h"
#include "core/FiltroValores.h"
#include "core/RotinasTexto.h"
#include "core/SaidaImpressao.h"
#include "core/SqlHelpers.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"

namespace kv {

// The period is bound as whole days, from 00:00 on de to 23:59:59 on ate, so both end days count.
// For 1 to 31 March, nfdlan runs from 1 March 00:00 to 31 March 23:59:59.
ConsultaProrrogacoes MontaConsultaProrrogacoes(const QStringList &faixas, qint64 empresa, const QDate &de,
                                               const QDate &ate)
{
    QString sql = QStringLiteral("select nfnum,nfserie,nfparcod,pardes,nfqtdediasp from nf,par,opnf where ");
    // The number filter is followed by " and " so it chains into the fixed conditions.
    if (!faixas.isEmpty())
        sql += MontaFiltroFaixas(QStringLiteral("nfnum"), faixas) + QStringLiteral(" and ");
    sql += QStringLiteral("(nfempparcod = :0) and (opnfnat = 'E') and (opnfcod=nfopnfcod) and (nfqtdediasp > 0) and "
                          "(nfdlan between :1 and :2) and nfparcod=parcod order by nfnum");
    return {sql,
            {empresa, QDateTime(de, QTime(0, 0)), QDateTime(ate, QTime(23, 59, 59))}};
}

// Joins each open instalment (status 'A') to the instalment named by its cprpgcodo with status
// 'D'. An open instalment without such a predecessor is left out. Rows follow the open
// instalment's code.
QList<ParcelaProrrogada> ParcelasProrrogadas(qint64 nfnum, const QString &serie, qint64 fornecedor, qint64 empresa)
{
    const auto q = AbreConsulta(
        QStringLiteral(
            "select nfnum,nfserie,nfdemi,nfdsai,nfdlan,cprpg.cprpgdvenc,pr.cprpgdvenc as cprpgdvenco,cprpg.cprpgv "
            "from cprpg as pr join (cprpg join (cpr join (nf join opnf on (nfnum = :0) and (nfserie = :1) and "
            "(nfparcod = :2) and (nfempparcod = :3) and (opnfnat='E') and (opnfcod=nfopnfcod)) on (cprtipo='CPF') "
            "and (cprempparcod = nfempparcod) and (cprparcod = nfparcod) and (cprdocnum = nfnum) and (cprdocserie = "
            "nfserie)) on (cprcod = cprpgcprcod) and (cprpgcprempparcod = cprempparcod) and (cprpgsta = 'A')) on "
            "pr.cprpgcprcod = cprpg.cprpgcprcod and pr.cprpgcprempparcod = cprpg.cprpgcprempparcod and "
            "pr.cprpgsta = 'D' and pr.cprpgcod = cprpg.cprpgcodo order by cprpg.cprpgcod"),
        QVariantList{nfnum, serie, fornecedor, empresa});
    QList<ParcelaProrrogada> r;
    // The braces fill ParcelaProrrogada in declaration order, so cprpgdvenco, the replaced due
    // date, becomes vencimentoAnterior and cprpgdvenc becomes vencimentoNovo.
    for (; !q->Eof(); q->Next())
        r << ParcelaProrrogada{q->FieldByName(QStringLiteral("nfnum"))->AsString(),
                               q->FieldByName(QStringLiteral("nfserie"))->AsString(),
                               q->FieldByName(QStringLiteral("nfdemi"))->AsDate(),
                               q->FieldByName(QStringLiteral("nfdsai"))->AsDate(),
                               q->FieldByName(QStringLiteral("nfdlan"))->AsDate(),
                               q->FieldByName(QStringLiteral("cprpgdvenco"))->AsDate(),
                               q->FieldByName(QStringLiteral("cprpgdvenc"))->AsDate(),
                               q->FieldByName(QStringLiteral("cprpgv"))->AsDecimal()};
    return r;
}

namespace {

QString esquerda(const QString &texto, int largura)
{
    return Alinha(texto, largura, QStringLiteral("e"), false);
}

// Dates print as dd/MM/yyyy, and an invalid date prints as an empty column.
QString data(const QDate &d)
{
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

// Lays out at most eight columns whose widths total 95, the same as the 75 plus 20 of the title
// line. Extra texts are dropped, and fewer texts give a shorter row.
QString colunas(const QStringList &textos)
{
    static const int larguras[] = {9, 7, 12, 12, 12, 12, 16, 15};
    QString linha;
    for (int i = 0; i < textos.size() && i < 8; ++i)
        linha += esquerda(textos[i], larguras[i]);
    return linha;
}

} // namespace

// Returns the lines in print order: the title with the date at the right edge, the addressee and
// formatted CNPJ/CPF, the fixed text, a column heading, one row per instalment, then the closing
// and two signature rules.
QStringList LinhasCartaProrrogacao(const QDateTime &dataCarta, const QString &fornecedor, const QString &cnpjCpf,
                                   const QList<ParcelaProrrogada> &parcelas)
{
    QStringList l;
    l << esquerda(QStringLiteral("Carta de prorrogacao de vencimento"), 75) +
             Alinha(dataCarta.toString(QStringLiteral("dd/MM/yyyy")), 20, QStringLiteral("d"), false)
      << QString() << QString() << QStringLiteral("AO") << fornecedor
      << QStringLiteral("CNPJ: ") + FormataCNPJCPF(cnpjCpf) << QStringLiteral("AT. : DEPTO. CONTAS A RECEBER")
      << QString() << QString() << QStringLiteral("Prezado Senhor,") << QString() << QString() << QString()
      << QStringLiteral("        Comunicamos que as mercadorias referentes a(s) Nota(s) Fiscal(is) abaixo "
                        "descrita(s),")
      << QStringLiteral("ultrapassou(aram) o prazo negociado para chegada. Portanto, fica(m) a(s) data(s) de "
                        "pagamento")
      << QStringLiteral("prorrogada(s).") << QString()
      << colunas({QStringLiteral("NR.NF."), QStringLiteral("Serie"), QStringLiteral("DT.EMISSAO"),
                  QStringLiteral("DT.SAIDA"), QStringLiteral("DT.ENT."), QStringLiteral("DT.VENC."),
                  QStringLiteral("DT.VENC.PRORR."), QStringLiteral("VALOR")});
    for (const ParcelaProrrogada &p : parcelas)
        l << colunas({p.nfnum, p.nfserie, data(p.emissao), data(p.saida), data(p.entrada),
                      data(p.vencimentoAnterior), data(p.vencimentoNovo), p.valor.format(u"#,##0.00")});
    l << QString() << QString()
      << QStringLiteral("Qualquer duvida, colocamos ao inteiro dispor de V. Sas., o nosso Depto. de CONTAS A PAGAR,")
      << QStringLiteral("fone : (xx) xxx-xxxx ou fax (xx) xxx-xxxx.") << QString() << QString()
      << QStringLiteral("Na certeza de podermos contar com a especial atencao de V.Sas., aguardamos pronunciamento o")
      << QStringLiteral("mais breve possivel.") << QString() << QString() << QString() << QString()
      << QStringLiteral("Atenciosamente,") << QString() << QString()
      << QStringLiteral("________________________________________________")
      << QStringLiteral("________________________________________________");
    return l;
}

void ImprimeCartasProrrogacao(SaidaImpressao &saida, const QList<QStringList> &cartas, int copias)
{
    // One output for every pass: a file port then keeps them all, and a
    // printer receives the same bytes as with one opening per pass.
    saida.Abre();
    // Each copy repeats the set-up codes and every letter, so two copies of letters A and B print
    // A, B, A, B.
    for (int copia = 0; copia < copias; ++copia) {
        // Draft quality, 12 characters per inch, condensed off, 1/6" lines.
        saida.Escreve(QByteArray("\x1bx\x00\x1bM\x1b\x12\x1b\x32", 9));
        for (const QStringList &carta : cartas) {
            int linhas = 0;
            for (const QString &linha : carta) {
                if (linhas == kLinhasPaginaCarta) {
                    saida.AvancaPagina();
                    linhas = 0;
                }
                saida.ImprimeLinha(linha);
                ++linhas;
            }
            // Every letter ends with a feed, so the next letter or copy starts on a fresh page.
            saida.AvancaPagina();
        }
    }
    saida.Fecha();
}

} // namespace kv

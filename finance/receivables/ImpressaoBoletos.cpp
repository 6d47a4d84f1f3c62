/*
 * Prints bank slips onto pre-printed forms. SqlBoletos builds the list either from open
 * instalments of invoices or, once settled, from their documents, with every typed value bound.
 * RecusaCarregamentoBoletos checks a loading's status before printing. The print runs through
 * ImprimeComEscolha, where the user picks a port and the screen controls stay locked, and
 * ImprimeTextoMesa, which opens the output, runs the body and opens the desktop file afterwards.
 * ImprimeBoletosBancos sends each bank's marked rows to one output through a hook.
 */
#include "finance/receivables/ImpressaoBoletos.h"

#include "finance/receivables/ContratoCobranca.h"
#include "core/ComponentesDiversos.h"
#include "core/GanchosImpressao.h"
#include "core/TFormAguarde.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "core/Mensagem.h"
#include "core/RotinasDesktop.h"
#include "core/SaidaImpressao.h"
#include "core/SqlHelpers.h"
#include "logistics/loading/RotinasTelaCarregamento.h"
#include "platform/db/Exceptions.h"

#include <QDir>
#include <QScopeGuard>
#include <QWidget>

namespace kv {

QString SqlBoletos(const FiltroBoletos &f, bool bancos, QVariantList &p)
{
    // Clearing first means the placeholders start at ":0" on every call.
    p.clear();
    auto param = [&p](const QVariant &v) {
        p << v;
        return QStringLiteral(":") + QString::number(p.size() - 1);
    };
    // `sim` switches every column between the document table (doc) and the instalment tables (cpr,
    // cprpg).
    const bool sim = f.efetivada;
    QString carregamento, cliente, cobranca, data, nota, valor;
    if (!f.carregamento.trimmed().isEmpty())
        carregamento = QStringLiteral("nfpvcarcod=") + param(InteiroDoFiltro(f.carregamento, "Código do Carregamento"))
                       + QStringLiteral(" and ");
    if (!f.cliente.trimmed().isEmpty())
        cliente = (sim ? QStringLiteral(" docdevparcod = ") : QStringLiteral(" cprparcod = "))
                  + param(InteiroDoFiltro(f.cliente, "Cliente")) + QStringLiteral(" and ");
    if (!f.cobranca.trimmed().isEmpty())
        cobranca = (sim ? QStringLiteral("doctccod=") : QStringLiteral("cprpgtccod="))
                   + param(InteiroDoFiltro(f.cobranca, "Tipo Cob")) + QStringLiteral(" and ");
    if (!f.qualquerData) {
        // For example, settled documents filtered by due date use docdvenc, and open instalments
        // filtered by entry date use cprdlan.
        const char *coluna = sim ? (f.porVencimento ? "docdvenc" : "docdlan")
                                 : (f.porVencimento ? "cprpgdvenc" : "cprdlan");
        // The dates go into the text in ISO form, covering the whole of `de` through the whole of
        // `ate`.
        data = QStringLiteral("(cast(%1 as date) between '%2 00:00:00' and '%3 23:59:59') and ")
                   .arg(QLatin1String(coluna), f.de.toString(Qt::ISODate), f.ate.toString(Qt::ISODate));
    }
    if (!f.notaFiscal.trimmed().isEmpty())
        nota = sim ? QStringLiteral(" doc_notafiscal like ") + param(EscapaLike(f.notaFiscal.trimmed()))
                         + QStringLiteral(" and ")
                   : QStringLiteral(" cprdocnum = ") + param(InteiroDoFiltro(f.notaFiscal, "Nota Fiscal"))
                         + QStringLiteral(" and ");
    if (!f.valor.trimmed().isEmpty())
        valor = (sim ? QStringLiteral(" cast(docv as varchar(254)) like ") : QStringLiteral(" cast(cprpgv as varchar(254)) like "))
                + param(u'%' + EscapaLike(f.valor.trimmed()) + u'%') + QStringLiteral(" and ");
    // The company is bound after the filters; its placeholder carries its own index, so the
    // position in the text does not matter.
    const QString empresa = param(f.empresa);
    if (!sim) {
        // For instalments, the loading and client pieces go into the cpr join, and the remaining
        // pieces go into the cprpg join. Rows in status 'D' or 'X' are left out below.
        const QString nfCpr = QStringLiteral("from nf join cpr on ") + carregamento + cliente + QStringLiteral(" nfempparcod=")
                              + empresa
                              + QStringLiteral(" and cprdocnum=nfnum and cprdocserie=nfserie and cprparcod=nfparcod and "
                                               "cprempparcod=nfempparcod join cprpg on ")
                              + cobranca + data + nota + valor;
        // The banks query groups the same joins by bank, so it lists each bank of the selection
        // once.
        if (bancos)
            return QStringLiteral("select tcban,tcdes ") + nfCpr
                   + QStringLiteral(" cprpgcprcod=cprcod and cprpgsta not in ('D','X') and cprempparcod = "
                                    "cprpgcprempparcod join tc on tctdoc='BO' and cprpgtccod=tccod "
                                    "join par v on nfrcaparcod = v.parcod join cli on cprparcod=cliparcod "
                                    "join mun on muncod=climuncodcob "
                                    "Group by tcban,tcdes,tctdoc,nfempparcod order by tcban,tcdes");
        return QStringLiteral(
                   "select cprpgdvenc,cprdlan,cast(nfnum || '-' || nfserie || '/' || cprpgcod as varchar(40)) as "
                   "documento,cprpgv,cprpgcprcod,cprpgcod,c.parcod,c.pardes,c.parcnpjcpf,c.parierg,cliruacob,"
                   "clibaicob,clicepcob,mundes,munufsigla,tcban,cast(' ' as char(1)) as chk,nfpvcarcod,nfrcaparcod,"
                   "v.parfan as apelido ")
               + nfCpr
               + QStringLiteral(" cprpgsta not in ('D','X') and cprpgcprcod=cprcod and cprempparcod = cprpgcprempparcod "
                                "join tc on tctdoc='BO' and cprpgtccod=tccod join par c on cprparcod=c.parcod "
                                "join par v on nfrcaparcod = v.parcod left join cli on cprparcod=cliparcod "
                                "join mun on muncod=climuncodcob order by c.pardes,cprpgcprcod,cprpgdvenc");
    }
    // Documents are tied to the invoice by the invoice number as text, and documents in status
    // 'EX' or 'RN' are left out.
    const QString nfDoc = QStringLiteral("from nf join doc on ") + cliente + carregamento + cobranca + data + nota + valor
                          + QStringLiteral("nfempparcod=") + empresa
                          + QStringLiteral(" and cast(nfnum as varchar) = doc_notafiscal and nfempparcod = docempparcod "
                                           "and docsta not in ('EX','RN') join tc on tctdoc='BO' and doctccod=tccod ");
    if (bancos)
        return QStringLiteral("select tcban,tcdes ") + nfDoc
               + QStringLiteral("join par v on nfrcaparcod = v.parcod join cli on docdevparcod=cliparcod "
                                "join mun on muncod=climuncodcob "
                                "Group by tcban,tcdes,tctdoc,nfempparcod order by tcban,tcdes");
    // Document columns are aliased to the instalment column names, with cprpgcod fixed at 1, so
    // both lists reach the bank layouts under the same names.
    return QStringLiteral("select docdvenc as cprpgdvenc,docdlan as cprdlan,cast(doc_notafiscal as varchar(40)) as "
                          "documento,docv as cprpgv,doccod as cprpgcprcod,1 as cprpgcod,c.parcod,c.pardes,c.parcnpjcpf,"
                          "c.parierg,cliruacob,clibaicob,clicepcob,mundes,munufsigla,tcban,cast(' ' as char(1)) as "
                          "chk,nfpvcarcod,nfrcaparcod,v.parfan as apelido ")
           + nfDoc
           + QStringLiteral("join par c on docdevparcod=c.parcod join par v on nfrcaparcod = v.parcod "
                            "left join cli on docdevparcod=cliparcod join mun on muncod=climuncodcob "
                            "order by c.pardes,doc_notafiscal,docdvenc");
}

QString RecusaCarregamentoBoletos(int carregamento, int empresa)
{
    // No such loading gives an empty status, which falls through to the empty result.
    const QString status = RetornaValor(QStringLiteral("Select carsta from car where carcod = :0 and carempparcod = :1"),
                                        QVariantList{carregamento, empresa})
                               .toString()
                               .trimmed();
    if (status == QLatin1String("EX"))
        return QStringLiteral("Este carregamento foi excluído.");
    if (QStringList{QStringLiteral("AT"), QStringLiteral("ET"), QStringLiteral("AE"), QStringLiteral("EF")}.contains(status))
        return QStringLiteral("Este carregamento já foi expedido!");
    return QString();
}

QByteArray ConfiguracaoBoletos()
{
    // Draft, master select 1, condensed, 1/8-inch lines, 32-line pages, no
    // skip over the perforation: the numeric arguments as byte values.
    return QByteArray("\x1bx\x00\x1b!\x01\x1b\x0f\x1b\x30\x1b\x43\x20\x1bO", 15);
}

void ImprimeBoletosBancos(TDataSet *boletos, const QList<BancoBoleto> &bancos, const QString &porta)
{
    // With no bank, a message is shown and no output is opened.
    if (bancos.isEmpty()) {
        Mensagem(QStringLiteral("Não existem parcelas a serem impressas!"), 4);
        return;
    }
    // Every bank's slips go into the one output: with "<Arquivo>" the file
    // holds them all and is opened once.
    ImprimeTextoMesa(porta, QStringLiteral("Boleto.txt"), [&](SaidaImpressao &saida) {
        for (const BancoBoleto &b : bancos) {
            Mensagem(QStringLiteral("Coloque o Layout do \"") + b.descricao
                         + QStringLiteral("\" na impressora e clique \"OK\""),
                     8);
            // The set-up bytes go only to a printer port, never into the file.
            if (!saida.ParaArquivo())
                saida.Escreve(ConfiguracaoBoletos());
            // The hook prints the rows marked in "chk" for this bank into the shared output.
            gancho(ImprimeBoletosBancoMarcadosHook, "ImprimeBoletosBancoMarcados")(saida, boletos,
                                                                                      QStringLiteral("chk"), b.banco);
        }
    });
}

void ImprimeTextoMesa(const QString &porta, const QString &arquivo, const std::function<void(SaidaImpressao &)> &imprime)
{
    // SaidaImpressao receives both the port and the desktop file path; whether it writes to the
    // file is read back through ParaArquivo.
    SaidaImpressao saida(porta, QDir(PastaDesktop()).filePath(arquivo));
    try {
        saida.Abre();
        imprime(saida);
        saida.Fecha();
    } catch (...) {
        // What was written stays written, and the file is shown as it is.
        try {
            saida.Fecha();
        } catch (...) {
        }
        if (saida.ParaArquivo())
            AbreArquivo(saida.NomeArquivo());
        throw;
    }
    if (saida.ParaArquivo())
        AbreArquivo(saida.NomeArquivo());
}

bool ImprimeComEscolha(const QList<QWidget *> &controlesCarregamento,
                       const std::function<void(const QString &porta)> &imprime)
{
    // An empty port means the choice was cancelled; nothing is disabled or shown in that case.
    const QString porta = EscolhePortaImpressora();
    if (porta.isEmpty())
        return false;
    TFormAguarde *espera = Aguarde(1);
    for (QWidget *w : controlesCarregamento)
        w->setEnabled(false);
    // The guard enables the controls again and frees the wait form even when `imprime` throws.
    const auto fim = qScopeGuard([&] {
        for (QWidget *w : controlesCarregamento)
            w->setEnabled(true);
        delete espera;
    });
    imprime(porta);
    return true;
}

void AlternaMarcaImpressao(TDataSet *lista)
{
    // Toggles the "chk" mark of the current row.
    AlternaMarca(lista, QStringLiteral("chk"));
}

} // namespace kv

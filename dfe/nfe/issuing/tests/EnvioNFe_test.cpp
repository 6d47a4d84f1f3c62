/*
 * Tests sending the NF-e to a local authority server in homologation. Each test builds a TDMNFe
 * module with `modulo`, which wires it to the recording observer, the recording clock, the local
 * server and the print server's queue. It then queues the authority's canned answers in the order
 * the module asks for them, reopens the caller's list with the invoices marked, and calls
 * GerarNFe, EnviarNFe or ConsultaNotasNaoConfirmadas. The assertions read the stored nfe columns,
 * the recorded events, the PDF folder and the print jobs. `chave` and `duasNotas` learn the notes'
 * keys from throwaway modules, which works because every build of the same invoice gives the same
 * key.
 */
#include "dfe/nfe/issuing/TDMNFe.h"

#include "ApoioMontagem.h"
#include "RespostasAutorizacao.h"

#include "dfe/core/TConfiguracoes.h"
#include "dfe/core/tests/ServidorTeste.h"
#include "dfe/nfe/TNFe.h"
#include "dfe/nfe/TNotasFiscais.h"
#include "dfe/nfe/TRURoNFe.h"
#include "dfe/nfe/danfe/tests/ApoioDANFe.h"
#include "dfe/nfe/tests/ServicoNFeTeste.h"
#include "platform/db/Exceptions.h"
#include "tests/support/ServidorImpressao.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <memory>

using namespace emissaoteste;

namespace {

// Answers for the situation query are queued under this name followed by "/nfeConsultaNF".
const QString servicoConsulta = nsWsdl + QStringLiteral("NFeConsultaProtocolo4");

// The situation of an authorised note, cancelled afterwards when asked.
QByteArray respostaSituacao(const QString &chave, bool cancelada)
{
    // Empty unless cancelada, so an authorised-only answer has no retCancNFe; the cancellation's
    // protocol number 135260000000077 is what the tests expect in nfe_infcanc_nprot.
    const QString cancelamento =
        cancelada ? QStringLiteral("<retCancNFe versao=\"4.00\"><infCanc><tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4"
                                   "</verAplic><cStat>101</cStat><xMotivo>Cancelamento homologado</xMotivo><cUF>35"
                                   "</cUF><chNFe>") +
                        chave +
                        QStringLiteral("</chNFe><dhRecbto>2026-03-06T08:30:00-03:00</dhRecbto><nProt>135260000000077"
                                       "</nProt></infCanc></retCancNFe>")
                  : QString();
    // The outer status is 101 when cancelled and 100 otherwise, while the inner protNFe always
    // authorises with protocol 135260000000042 and reception time 14:07:12, the values the tests
    // later read from the nfe_infprot columns.
    return nfeteste::envelopeResposta(
        servicoConsulta,
        QStringLiteral("<retConsSitNFe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><tpAmb>2</tpAmb>"
                       "<verAplic>SP_NFE_PL009_V4</verAplic><cStat>") +
            (cancelada ? QStringLiteral("101</cStat><xMotivo>Cancelamento de NF-e homologado")
                       : QStringLiteral("100</cStat><xMotivo>Autorizado o uso da NF-e")) +
            QStringLiteral("</xMotivo><cUF>35</cUF><dhRecbto>2026-03-06T09:00:00-03:00</dhRecbto><chNFe>") + chave +
            QStringLiteral("</chNFe><protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4"
                           "</verAplic><chNFe>") +
            chave +
            QStringLiteral("</chNFe><dhRecbto>2026-03-05T14:07:12-03:00</dhRecbto><nProt>135260000000042</nProt>"
                           "<digVal>AAAA</digVal><cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo>"
                           "</infProt></protNFe>") +
            cancelamento + QStringLiteral("</retConsSitNFe>"));
}

// A situation answer of that status whose protocol names that key with its
// own status; without a protocol key, no protocol at all.
QByteArray respostaProtocolo(int cStat, const QString &chaveProtocolo, int cStatProtocolo)
{
    // With an empty key there is no protNFe at all, the "rejection without protocol" case.
    // Otherwise the protocol's reason reads "Motivo N" while the outer one reads "Situacao N", so
    // a test can tell which reason was reported: an own denial (110, k, 110) reports "110 -
    // Situacao 110", an own authorisation "100 - Motivo 100".
    const QString protocolo =
        chaveProtocolo.isEmpty()
            ? QString()
            : QStringLiteral("<protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic>"
                             "<chNFe>%1</chNFe><dhRecbto>2026-03-05T14:07:12-03:00</dhRecbto><nProt>135260000000042"
                             "</nProt><digVal>AAAA</digVal><cStat>%2</cStat><xMotivo>Motivo %2</xMotivo></infProt>"
                             "</protNFe>")
                  .arg(chaveProtocolo)
                  .arg(cStatProtocolo);
    // The outer chNFe also takes the protocol's key, so both keys agree; with no protocol it stays
    // empty.
    return nfeteste::envelopeResposta(
        servicoConsulta,
        QStringLiteral("<retConsSitNFe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><tpAmb>2</tpAmb>"
                       "<verAplic>SP_NFE_PL009_V4</verAplic><cStat>%1</cStat><xMotivo>Situacao %1</xMotivo><cUF>35"
                       "</cUF><dhRecbto>2026-03-06T09:00:00-03:00</dhRecbto><chNFe>%2</chNFe>%3</retConsSitNFe>")
            .arg(cStat)
            .arg(chaveProtocolo)
            .arg(protocolo));
}

// The fixture's invoice sent through the local authority in homologation,
// validated against the official schemas on the way.
class EnvioNFeTest : public MontagemNFeBase, protected AutoridadeLocalTeste
{
protected:
    // Runs once before the suite's first test and once after its last, so every test shares the
    // authority, its server and its print queue.
    static void SetUpTestSuite() { IniciaAutoridade(); }
    static void TearDownTestSuite() { EncerraAutoridade(); }

    // Folders made so export has somewhere to write; the state moves from EmissaoTest's RJ to SP,
    // the company's state in MontagemNFeBase.
    EnvioNFeTest()
    {
        QDir().mkpath(pastaXml());
        QDir().mkpath(pastaPdf());
        tdb.exec("update conf set conf_nfe_uf = 'SP' where confempparcod = 10");
    }

    // A fresh module each call, with Ambiente=1 and the copies text written to the program's INI
    // file first. The events are cleared after the observer is set, so a test sees only what this
    // module does.
    std::unique_ptr<TDMNFe> modulo(const QString &copias)
    {
        gravaIni(QStringLiteral("[WebService]\nAmbiente=1\n[DANFE]\nnum_copias=") + copias + QLatin1Char('\n'));
        auto dm = moduloAssinante();
        dm->DefineObservador(&observador);
        eventos.clear();
        // Every canned protocol carries the same digVal, AAAA, whatever note it answers; with the
        // digest check off, that does not stop the answer being stored.
        dm->RURoNFe1.Configuracoes()->Geral()->ValidarDigest = false;
        ApontaServidorLocal(dm->RURoNFe1, *servidor, servicos, &relogio);
        // No preview window, and prints go to the test print server's queue so their jobs can be
        // awaited.
        dm->RURoNFeDANFeRL1.MostraPreview = false;
        dm->RURoNFeDANFeRL1.Impressora = impressao->Fila();
        return dm;
    }

    // The fixture's invoice built in DPEC contingency, its DPEC key stored as
    // generation stores it; the note's Id.
    QString notaDpec(const QString &justificativa, const QDateTime &contingencia)
    {
        // Kept in the member so the module outlives this helper; emission type 3 and the
        // contingency time and reason are the ones the DPEC tests pass again to EnviarNFe.
        dm = modulo(QStringLiteral("1"));
        lista.Close();
        abreLista(QStringLiteral("1"));
        dm->MontaNotas(&lista, 3, false, contingencia, justificativa);
        dm->RURoNFe1.NotasFiscais().GerarNFe();
        const QString id = nota(*dm).infNFe.Id;
        // Building does not store the DPEC key, so it is written here with its "NFe" prefix, the
        // whole Id.
        tdb.exec(QStringLiteral("update nfe set nfechave_dpec = '%1' where nfenfcod = 1").arg(id));
        return id;
    }

    // A second invoice beside the fixture's, both with their keys stored as
    // generation stores them; the keys in invoice order.
    QStringList duasNotas()
    {
        // Invoice 502 with a single item and no carrier, order or receivable, enough for a second
        // note in the same batch.
        tdb.exec("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nftipoemissao, nfdtemi, "
                 "nfvl, nftccod) values (2, 10, 7, 502, '1', 5, 'P', '2026-03-05', 20, 1);"
                 "insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nfinfempparcod, nficfopcod, nfiuveun, nfiqtde, "
                 "nfivlunit, nfivl, nficstcod, nficstpiscofinscod) values (2, 1, 1001, 10, 5102, 'CX', 2, 10, 20, "
                 "'000', '01');"
                 "insert into nfe (nfenfcod) values (2);");
        // Built in its own module `g`, so the test's `dm` is untouched; the keys drop the
        // three-character "NFe" prefix of the Id.
        QStringList chaves;
        auto g = moduloAssinante();
        lista.Close();
        abreLista(QStringLiteral("1,2"));
        g->MontaNotas(&lista, 0, false, QDateTime(), QString());
        g->RURoNFe1.NotasFiscais().GerarNFe();
        for (int i = 0; i < 2; ++i) {
            // NfcodDaNota maps each note back to its invoice code, so the key lands on the right
            // nfe row whatever order the notes were built in.
            chaves << nota(*g, i).infNFe.Id.mid(3);
            tdb.exec(QStringLiteral("update nfe set nfechave = 'NFe%1' where nfenfcod = %2")
                         .arg(chaves[i])
                         .arg(g->NfcodDaNota(i)));
        }
        return chaves;
    }

    // The key the fixture's invoice gets: its number is its code, so every
    // build gives the same one.
    QString chave()
    {
        // A throwaway module: only the Id is kept, without its "NFe" prefix.
        auto dm = montaMarcada();
        dm->RURoNFe1.NotasFiscais().GerarNFe();
        return nota(*dm).infNFe.Id.mid(3);
    }

    // One note's protocol in the batch return; an empty key gives a return without a protocol.
    void enfileira(const QString &chaveProtocolo, int cStat, const QString &xMotivo)
    {
        enfileira(respostaRecibo(chaveProtocolo, cStat, xMotivo));
    }
    // Queued in the order sending calls them: service status, batch acceptance, then the batch
    // return carrying `recibo`.
    void enfileira(const QByteArray &recibo)
    {
        servidor->enfileirar(servicoStatus + QStringLiteral("/nfeStatusServicoNF"), respostaStatus());
        servidor->enfileirar(servicoAutorizacao + QStringLiteral("/nfeAutorizacaoLote"), respostaLote());
        servidor->enfileirar(servicoRetorno + QStringLiteral("/nfeRetAutorizacaoLote"), recibo);
    }

    // The body of the last batch sent for authorisation.
    QString ultimoLote() const
    {
        // Walks from the newest request back, so the latest batch wins when a test sent more than
        // one.
        const QList<QJsonObject> p = servidor->pedidos();
        for (qsizetype i = p.size() - 1; i >= 0; --i)
            if (p[i].value(QStringLiteral("acao")).toString().contains(QStringLiteral("nfeAutorizacaoLote")))
                return p[i].value(QStringLiteral("corpo")).toString();
        return QString();
    }

    // NULL becomes an empty string, so unset columns compare to ""; the column name is pasted into
    // the SQL as is.
    QString coluna(const char *nome, int nfcod = 1)
    {
        return tdb.scalar(QStringLiteral("select coalesce(%1, '') from nfe where nfenfcod = %2")
                              .arg(QLatin1String(nome))
                              .arg(nfcod));
    }

    // The list of the receipt screen, with the answers already stored.
    void abreSituacao()
    {
        // Only invoice 1, with every stored answer column the situation query reads and fills.
        lista.Close();
        lista.SQL.SetText(QStringLiteral(
            "select nfnum||'-'||nfserie as nfnum, nfcod, nfechave, nfe_infprot_dhrecbto, nfe_infprot_nprot, "
            "nfe_infprot_msg, nfe_infdeneg_dhrecbto, nfe_infdeneg_nprot, nfe_infdeneg_msg, nfe_infcanc_dhrecbto, "
            "nfe_infcanc_nprot, nfe_infcanc_msg from nf join nfe on nfenfcod = nfcod where nfcod = 1"));
        lista.SetCachedUpdates(true);
        lista.Open();
    }

    // The key of the invoice stored as generation stores it.
    QString chaveGerada()
    {
        // Stored with the same "NFe" prefix generation writes, so sending finds the note as
        // generated.
        const QString k = chave();
        tdb.exec(QStringLiteral("update nfe set nfechave = 'NFe%1' where nfenfcod = 1").arg(k));
        return k;
    }

    // Sends the marked invoice with that copies setting, the authority
    // answering with that protocol (none without a key).
    bool envia(const QString &copias, const QString &chaveProtocolo, int cStat, const QString &xMotivo)
    {
        // Normal emission (type 0) of invoice 1 alone, with the three answers queued just after
        // the module is made.
        dm = modulo(copias);
        enfileira(chaveProtocolo, cStat, xMotivo);
        lista.Close();
        abreLista(QStringLiteral("1"));
        return dm->EnviarNFe(&lista, 0, QString(), QDateTime(), false);
    }

    // Substring match, so any event containing the word counts.
    QStringList resultados() const { return eventos.filter(QStringLiteral("ResultadoNota")); }

    QStringList pdfs() const
    {
        // Only .pdf files directly in the PDF folder, to count exported DANFEs.
        return QDir(pastaPdf()).entryList({QStringLiteral("*.pdf")}, QDir::Files);
    }

    // Handed to ApontaServidorLocal with each module and kept for the whole test.
    QTemporaryDir servicos;
    std::unique_ptr<TDMNFe> dm;
    // Declared before the observer and the clock, which keep a reference to it, so it is built
    // before they bind to it.
    Eventos eventos;
    ObservadorGravador observador{eventos};
    RelogioGravador relogio{eventos};
};

// Copies "0": the note is authorised, stored, exported to PDF but not printed.
TEST_F(EnvioNFeTest, AuthorisedNoteStoresItsProtocolForItsInvoiceAndExportsItsDanfe)
{
    // Sending finds the note by the key stored here, and the authority's protocol names the same
    // key.
    const QString k = chaveGerada();
    ASSERT_TRUE(envia(QStringLiteral("0"), k, 100, QStringLiteral("Autorizado o uso da NF-e")))
        << eventos.join('\n').toStdString();

    // A result reads number|key|situation|reason|status; "confirmada" with status 100 for an
    // authorisation.
    EXPECT_EQ(resultados(), QStringList{QStringLiteral("ResultadoNota|501|") + k +
                                        QStringLiteral("|confirmada|Autorizado o uso da NF-e|100")});
    EXPECT_EQ(coluna("nfe_infprot_nprot"), "135260000000042");
    EXPECT_EQ(coluna("nfe_infprot_dhrecbto"), "2026-03-05 14:07:12");
    // The receipt number the batch acceptance answer gave, stored alongside the protocol.
    EXPECT_EQ(coluna("nfe_infprot_recibo"), recibo);
    EXPECT_EQ(coluna("nfe_infprot_cstat"), "100");
    EXPECT_EQ(coluna("nfe_infprot_tpamb"), "2");
    EXPECT_EQ(coluna("nfe_infprot_id"), "ID135260000000042");
    EXPECT_EQ(coluna("nfe_infprot_digval"), "AAAA");
    EXPECT_EQ(coluna("nfe_infdeneg_nprot"), "");
    // Export happens even with zero copies.
    EXPECT_EQ(pdfs().size(), 1);
    // No copies asked: exported, not printed.
    EXPECT_FALSE(impressao->AguardaJob(jobs + 1, 500).has_value());
    // The result first, then the protocol stored, the prints and the PDF.
    const QStringList passos = eventos.filter(QRegularExpression(QStringLiteral(
        "^(ResultadoNota|Status: (Verificando|Gravando|Imprimindo|Salvando|Definindo|Finalizado))")));
    // Only these statuses and the results are compared, so other events may sit between them in
    // any number.
    EXPECT_EQ(passos, (QStringList{QStringLiteral("Status: Verificando confirmação da nota... "),
                                   resultados().value(0), QStringLiteral("Status: Gravando protocolo de envio... "),
                                   QStringLiteral("Status: Imprimindo nota: KELVORA"),
                                   QStringLiteral("Status: Salvando PDF da nota: KELVORA"),
                                   QStringLiteral("Status: Definindo nota como impressa..."),
                                   QStringLiteral("Status: Finalizado")}));
    // The current-note line is cleared as the very last event.
    EXPECT_EQ(eventos.last(), QStringLiteral("NotaAtual: "));
}

// Partner 750's invoice 1 of series 1 and its bill run together, as text, as
// invoice 1's (partner 7, number 501) do: "1075011". Marking invoice 1 must
// send its own note only and store key and protocol on it alone.
TEST_F(EnvioNFeTest, InvoiceWithACollidingIdentityGetsOnlyItsOwnNoteKeyAndProtocol)
{
    tdb.exec(R"(
insert into par (parcod, pardes, parcnpjcpf, parierg, parrua, parbai, parcep, parmuncod) values
  (750, 'Outro Cliente Ltda', '11444777000161', '', 'Rua B', 'Centro', '01001-000', 1);
insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nftipoemissao, nfdtemi, nfvl, nftccod) values
  (2, 10, 750, 1, '1', 5, 'P', '2026-03-05', 20, 1);
insert into nfi (nfinfcod, nfiprocod, nfiuvecod, nfinfempparcod, nficfopcod, nfiuveun, nfiqtde, nfivlunit, nfivl,
  nficstcod, nficstpiscofinscod) values (2, 1, 1001, 10, 5102, 'CX', 2, 10, 20, '000', '01');
insert into nfe (nfenfcod) values (2);
insert into cpr (cprcod, cprempparcod, cprparcod, cprdocnum, cprdocserie) values (2, 10, 750, 1, '1');
insert into cprpg (cprpgcprcod, cprpgcprempparcod, cprpgcod, cprpgdvenc, cprpgv, cprpgtccod) values
  (2, 10, 1, '2026-04-04', 20, 1);
)");
    // Generation is run with the installation folder pointed at a temporary one that dies with the
    // test.
    QTemporaryDir instalacao;
    tdb.exec(QStringLiteral("update conf set confdirinst = '%1' where confempparcod = 10").arg(instalacao.path()));
    dm = modulo(QStringLiteral("0"));
    lista.Close();
    abreLista(QStringLiteral("1"));
    // Generation stores the key on invoice 1 only, though invoice 2's text identity in the list is
    // the same.
    ASSERT_TRUE(dm->GerarNFe(&lista, 0, QString(), QDateTime(), false)) << eventos.join('\n').toStdString();
    const QString id = nota(*dm).infNFe.Id;
    EXPECT_EQ(coluna("nfechave"), id);
    EXPECT_EQ(coluna("nfechave", 2), "");

    // The authority answers for invoice 1's key, without its "NFe" prefix.
    enfileira(id.mid(3), 100, QStringLiteral("Autorizado o uso da NF-e"));
    lista.Close();
    abreLista(QStringLiteral("1"));
    ASSERT_TRUE(dm->EnviarNFe(&lista, 0, QString(), QDateTime(), false)) << eventos.join('\n').toStdString();
    // The batch the authority got: one note, with the invoice's three items
    // and its two bills.
    const QString lote = ultimoLote();
    // One note in the batch, with invoice 1's three items and two bills; the other invoice's item
    // and bill would make four and three.
    EXPECT_EQ(lote.count(QStringLiteral("<infNFe ")), 1);
    EXPECT_EQ(lote.count(QStringLiteral("<det nItem=")), 3);
    EXPECT_EQ(lote.count(QStringLiteral("<dup>")), 2);
    EXPECT_TRUE(lote.contains(QStringLiteral("<nNF>501</nNF>")));
    EXPECT_EQ(coluna("nfe_infprot_nprot"), "135260000000042");
    // The other invoice is as it was.
    EXPECT_EQ(coluna("nfechave", 2), "");
    EXPECT_EQ(coluna("nfe_infprot_nprot", 2), "");
}

// The key is made of the series: one that is no number stops generation
// with the reason, and sending reports it, before anything is sent.
TEST_F(EnvioNFeTest, SeriesThatIsNoNumberStopsBeforeAnythingIsStoredOrSent)
{
    // The series changes on the invoice and on its bill together, so nothing else differs between
    // them.
    tdb.exec("update nf set nfserie = 'A1' where nfcod = 1; update cpr set cprdocserie = 'A1' where cprcod = 1");
    QTemporaryDir instalacao;
    tdb.exec(QStringLiteral("update conf set confdirinst = '%1' where confempparcod = 10").arg(instalacao.path()));
    dm = modulo(QStringLiteral("0"));
    const QString motivo = QStringLiteral("A série \"A1\" da NF 501 não é um número; a NF-e exige série numérica.");
    // Request count before, to prove nothing reaches the server.
    const qsizetype antes = servidor->pedidos().size();
    lista.Close();
    abreLista(QStringLiteral("1"));
    // GerarNFe must throw; if it returns, the series it wrote is shown in the failure.
    try {
        dm->GerarNFe(&lista, 0, QString(), QDateTime(), false);
        ADD_FAILURE() << "generated a note of series " << nota(*dm).ide.serie;
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), motivo);
    }
    EXPECT_EQ(coluna("nfechave"), "");

    // The same module now sends: it reports the same reason with the "Envio interrompido: " prefix
    // through FalhasEnvio, an Aviso and a Log, and returns false without a request.
    eventos.clear();
    lista.Close();
    abreLista(QStringLiteral("1"));
    EXPECT_FALSE(dm->EnviarNFe(&lista, 0, QString(), QDateTime(), false));
    EXPECT_EQ(dm->FalhasEnvio(), QStringList{QStringLiteral("Envio interrompido: ") + motivo});
    EXPECT_TRUE(eventos.contains(QStringLiteral("Aviso: Envio interrompido: ") + motivo));
    EXPECT_TRUE(eventos.contains(QStringLiteral("Log: Envio interrompido: ") + motivo));
    EXPECT_EQ(servidor->pedidos().size(), antes);
    EXPECT_EQ(coluna("nfe_infprot_nprot"), "");
}

// Two notes authorised in one batch, neither of which can be printed nor
// exported: both answers are stored before any output, and every failure is
// reported with its reason.
TEST_F(EnvioNFeTest, NoteMissingFromTheAnswerDoesNotCostTheOthersTheirProtocols)
{
    // Both keys stored before sending.
    const QStringList chaves = duasNotas();
    dm = modulo(QStringLiteral("0"));
    // The answer holds the second note only.
    enfileira(respostaRecibo({{chaves[1], 100, QStringLiteral("Autorizado o uso da NF-e")}}));
    lista.Close();
    abreLista(QStringLiteral("1,2"));

    // False because note 501 got no answer. Note 502 still gets its protocol, and only it is
    // reported.
    EXPECT_FALSE(dm->EnviarNFe(&lista, 0, QString(), QDateTime(), false));
    EXPECT_EQ(coluna("nfe_infprot_nprot", 1), "");
    EXPECT_EQ(coluna("nfe_infprot_nprot", 2), "135260000000042");
    const QStringList resultados = eventos.filter(QRegularExpression(QStringLiteral("^ResultadoNota")));
    ASSERT_EQ(resultados.size(), 1) << eventos.join('\n').toStdString();
    EXPECT_TRUE(resultados[0].startsWith(QStringLiteral("ResultadoNota|502|") + chaves[1] + QStringLiteral("|confirmada")))
        << resultados[0].toStdString();
}

// Both notes authorised, but printing and export both fail for each.
TEST_F(EnvioNFeTest, FailedOutputsKeepEveryAuthorisationOfTheBatchAndAreReported)
{
    const QStringList chaves = duasNotas();
    // The PDF folder lies under a file; the printer does not exist.
    QTemporaryDir base;
    // A plain file, so a "pdf" folder under it can never be created.
    QFile arquivo(base.filePath(QStringLiteral("arquivo")));
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    arquivo.close();
    // Copies "1" so printing is tried, and to a queue that does not exist.
    dm = modulo(QStringLiteral("1"));
    dm->RURoNFeDANFeRL1.SetPathPDF(base.filePath(QStringLiteral("arquivo/pdf/")));
    dm->RURoNFeDANFeRL1.Impressora = QStringLiteral("fila-que-nao-existe");
    enfileira(respostaRecibo({{chaves[0], 100, QStringLiteral("Autorizado o uso da NF-e")},
                              {chaves[1], 100, QStringLiteral("Autorizado o uso da NF-e")}}));
    lista.Close();
    abreLista(QStringLiteral("1,2"));

    // Sending itself succeeded: the screen reads the stored protocols.
    EXPECT_TRUE(dm->EnviarNFe(&lista, 0, QString(), QDateTime(), false)) << eventos.join('\n').toStdString();
    EXPECT_EQ(coluna("nfe_infprot_nprot", 1), "135260000000042");
    // With two entries the protocols run 135260000000042 and 135260000000043 in answer order.
    EXPECT_EQ(coluna("nfe_infprot_nprot", 2), "135260000000043");
    // Per note, in order: the print failure, then the PDF failure; a prefix match since the
    // printer text can go on.
    QStringList esperadas;
    for (int i = 0; i < 2; ++i) {
        const QString nota = QStringLiteral("Nota %1: ").arg(501 + i);
        // The printer's name follows where the machine has a default queue.
        esperadas << nota + QStringLiteral("o DANFE não foi impresso: Impressora não encontrada")
                  << nota + QStringLiteral("o PDF do DANFE não foi salvo: Erro ao gerar PDF. Diretório: ") +
                         base.filePath(QStringLiteral("arquivo/pdf")) + QStringLiteral(" não pode ser criado");
    }
    // Every failure is also raised as an Aviso and written as a Log with the same text.
    const QStringList falhas = dm->FalhasEnvio();
    ASSERT_EQ(falhas.size(), esperadas.size()) << falhas.join('\n').toStdString();
    for (qsizetype i = 0; i < falhas.size(); ++i) {
        EXPECT_TRUE(falhas[i].startsWith(esperadas[i])) << falhas[i].toStdString();
        EXPECT_TRUE(eventos.contains(QStringLiteral("Aviso: ") + falhas[i]));
        EXPECT_TRUE(eventos.contains(QStringLiteral("Log: ") + falhas[i]));
    }
    // Both answers came before the first output.
    const QStringList passos = eventos.filter(QRegularExpression(QStringLiteral("^(ResultadoNota|Status: Imprimindo)")));
    // Two results and two print statuses; the first print status comes only after both results.
    ASSERT_EQ(passos.size(), 4);
    EXPECT_TRUE(passos[0].startsWith(QStringLiteral("ResultadoNota|501|")));
    EXPECT_TRUE(passos[1].startsWith(QStringLiteral("ResultadoNota|502|")));
    EXPECT_EQ(passos[2], QStringLiteral("Status: Imprimindo nota: KELVORA"));
    // The missing queue yields no job.
    EXPECT_FALSE(impressao->AguardaJob(jobs + 1, 500).has_value());
}

// Needs the print server running and the DANFE's font available.
TEST_F(EnvioNFeTest, AuthorisedDanfeIsPrintedOncePerCopy)
{
    ASSERT_TRUE(impressao->Ativo()) << impressao->Erro().toStdString();
    ASSERT_TRUE(danfeteste::fonteDisponivel());
    const QString k = chaveGerada();
    QTemporaryDir saida;
    // A copies text that is no number prints one.
    const struct {
        // The copies text as written in the INI file.
        const char *copias;
        // How many print jobs that text must make.
        int jobs;
    } casos[] = {{"abc", 1}, {"2", 2}};
    // Each case sends the same key again with a fresh module; `jobs` keeps counting across cases.
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.copias);
        ASSERT_TRUE(envia(QString::fromLatin1(caso.copias), k, 100, QStringLiteral("Autorizado o uso da NF-e")));
        for (int i = 0; i < caso.jobs; ++i) {
            // Each job's bytes are saved as a PDF, then their text is read with spaces removed, so
            // the key is found whole even if the DANFE spaces its digits.
            auto job = impressao->AguardaJob(++jobs);
            ASSERT_TRUE(job.has_value());
            const QString arquivo = saida.filePath(QStringLiteral("job%1.pdf").arg(jobs));
            QFile f(arquivo);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(job->dados);
            f.close();
            const QString texto = danfeteste::textoPDF(arquivo).remove(u' ');
            EXPECT_TRUE(texto.contains(k)) << texto.toStdString();
            EXPECT_TRUE(danfeteste::codigosPagina(arquivo, 1, saida.path()).contains(k));
        }
        // Half a second with no further job proves there is no extra copy.
        EXPECT_FALSE(impressao->AguardaJob(jobs + 1, 500).has_value());
    }
}

// Three answers in turn for the same key: a denial, a return without protocol and a rejection.
TEST_F(EnvioNFeTest, DenialIsStoredWithoutPrintingAndAnUnconfirmedNoteStoresNothing)
{
    const QString k = chaveGerada();
    // The denial fills the nfe_infdeneg columns and leaves nfe_infprot empty; a denied note is
    // neither exported nor printed.
    EXPECT_TRUE(envia(QStringLiteral("1"), k, 301, QStringLiteral("Uso Denegado: Irregularidade fiscal do emitente")));
    EXPECT_EQ(resultados(), QStringList{QStringLiteral("ResultadoNota|501|") + k +
                                        QStringLiteral("|denegada|Uso Denegado: Irregularidade fiscal do emitente|301")});
    EXPECT_EQ(coluna("nfe_infdeneg_nprot"), "135260000000042");
    EXPECT_EQ(coluna("nfe_infdeneg_dhrecbto"), "2026-03-05 14:07:12");
    EXPECT_EQ(coluna("nfe_infprot_nprot"), "");
    EXPECT_TRUE(pdfs().isEmpty());
    EXPECT_FALSE(impressao->AguardaJob(jobs + 1, 500).has_value());

    // A batch answer without the note's protocol: sending ends false, and
    // nothing is reported or stored for the note.
    tdb.exec("update nfe set nfe_infdeneg_nprot = null, nfe_infdeneg_dhrecbto = null, nfe_infdeneg_msg = null");
    // An empty key makes the return carry no protocol, so no result is reported and sending
    // returns false.
    EXPECT_FALSE(envia(QStringLiteral("1"), QString(), 0, QString()));
    EXPECT_TRUE(resultados().isEmpty());
    EXPECT_EQ(coluna("nfe_infdeneg_nprot"), "");
    EXPECT_EQ(coluna("nfe_infprot_nprot"), "");

    // A rejected note comes back without protocol number: reported as not
    // confirmed with the authority's reason, and nothing stored or printed.
    EXPECT_TRUE(envia(QStringLiteral("1"), k, 204, QStringLiteral("Rejeição: Duplicidade de NF-e")));
    EXPECT_EQ(resultados(), QStringList{QStringLiteral("ResultadoNota|501|") + k +
                                        QStringLiteral("|não confirmada|Rejeição: Duplicidade de NF-e|204")});
    EXPECT_EQ(coluna("nfe_infprot_nprot"), "");
    EXPECT_EQ(coluna("nfe_infprot_cstat"), "");
    EXPECT_EQ(coluna("nfe_infdeneg_nprot"), "");
    EXPECT_TRUE(pdfs().isEmpty());
    EXPECT_FALSE(impressao->AguardaJob(jobs + 1, 500).has_value());
}

// First with no key stored, then twice with one stored and the same cancelled answer queued each
// time.
TEST_F(EnvioNFeTest, SituationQueryStoresAProtocolAndACancellationOnce)
{
    // The key is only learned, not stored, so the first query finds the invoice without one.
    const QString k = chave();
    dm = modulo(QStringLiteral("0"));

    abreSituacao();
    const qsizetype antes = servidor->pedidos().size();
    // An invoice without a key is reported "CHAVE INVÁLIDA / SEM XML" and nothing is asked of the
    // server.
    EXPECT_TRUE(dm->ConsultaNotasNaoConfirmadas(&lista));
    EXPECT_EQ(servidor->pedidos().size(), antes);
    EXPECT_EQ(eventos.filter(QStringLiteral("ResultadoNFCe")),
              QStringList{QStringLiteral("ResultadoNFCe|501-1||não confirmada|CHAVE INVÁLIDA / SEM XML|||")});

    tdb.exec(QStringLiteral("update nfe set nfechave = 'NFe%1' where nfenfcod = 1").arg(k));
    // Each run queues its own answer, since the server answers each request from its queue.
    for (int vez = 0; vez < 2; ++vez) {
        SCOPED_TRACE(vez);
        eventos.clear();
        servidor->enfileirar(servicoConsulta + QStringLiteral("/nfeConsultaNF"), respostaSituacao(k, true));
        abreSituacao();
        EXPECT_TRUE(dm->ConsultaNotasNaoConfirmadas(&lista));
        const QStringList r = eventos.filter(QStringLiteral("ResultadoNFCe"));
        ASSERT_EQ(r.size(), 1);
        EXPECT_TRUE(r[0].startsWith(QStringLiteral("ResultadoNFCe|501-1|") + k +
                                    QStringLiteral("|cancelada|101 - ")))
            << r[0].toStdString();
        EXPECT_EQ(coluna("nfe_infprot_nprot"), "135260000000042");
        EXPECT_EQ(coluna("nfe_infcanc_nprot"), "135260000000077");
        // The answer's 2026-03-06 reception is stored as day/month/year.
        EXPECT_EQ(coluna("nfe_infcanc_dhrecbto"), "06/03/2026");
        // Marked after the first query: the second must leave it.
        EXPECT_EQ(coluna("nfe_infcanc_msg"), vez == 0 ? "Cancelamento homologado" : "já guardado");
        // Overwritten after each run, so the second run's check shows the cancellation was not
        // written again.
        tdb.exec("update nfe set nfe_infcanc_msg = 'já guardado' where nfenfcod = 1");
    }
}

// One answer per case, each read from a cleared row by a fresh module.
TEST_F(EnvioNFeTest, SituationQueryStoresOnlyAnAuthorisationOrDenialOfTheKeyAsked)
{
    const QString k = chaveGerada();
    // The same key with its character at index 30 switched between '1' and '2', so it differs from
    // `k` in one place only.
    const QString outra = QString(k).replace(30, 1, QLatin1Char(k.at(30) == u'1' ? '2' : '1'));
    const QString nada = QStringLiteral("; nada foi gravado.");
    const struct {
        const char *caso;
        QByteArray resposta;
        QString situacao;  // the reported situation and reason
        QString gravado; // nfe_infprot_nprot | nfe_infprot_cstat | nfe_infdeneg_msg afterwards
    } casos[] = {
        {"its own authorisation", respostaProtocolo(100, k, 100), "confirmada|100 - Motivo 100",
         "135260000000042|100|"},
        {"its own late authorisation", respostaProtocolo(150, k, 150), "confirmada|150 - Motivo 150",
         "135260000000042|150|"},
        {"another note's authorisation", respostaProtocolo(100, outra, 100),
         "não confirmada|O protocolo da resposta é de outra NF-e (chave " + outra + ")" + nada, "||"},
        {"a protocol denying the use under an authorised status", respostaProtocolo(100, k, 110),
         "não confirmada|O protocolo da resposta não autoriza o uso da NF-e: 110 - Motivo 110" + nada, "||"},
        {"another note's denial", respostaProtocolo(110, outra, 110),
         "não confirmada|O protocolo da resposta é de outra NF-e (chave " + outra + ")" + nada, "||"},
        {"its own denial", respostaProtocolo(110, k, 110), "denegada|110 - Situacao 110", "||Situacao 110"},
        {"a rejection without protocol", respostaProtocolo(217, QString(), 0), "não confirmada|217 - Situacao 217",
         "||"},
        {"a protocol without its key", respostaProtocolo(100, k, 100).replace(k.toUtf8(), QByteArray()),
         "não confirmada|O protocolo da resposta é de outra NF-e (chave )" + nada, "||"},
        {"a truncated answer", respostaProtocolo(100, k, 100).left(400), "", "||"},
    };
    // The columns are cleared before each case, so `gravado` shows only what that answer stored.
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        tdb.exec("update nfe set nfe_infprot_nprot = null, nfe_infprot_cstat = null, nfe_infprot_dhrecbto = null, "
                 "nfe_infprot_msg = null, nfe_infdeneg_nprot = null, nfe_infdeneg_dhrecbto = null, "
                 "nfe_infdeneg_msg = null where nfenfcod = 1");
        dm = modulo(QStringLiteral("0"));
        servidor->enfileirar(servicoConsulta + QStringLiteral("/nfeConsultaNF"), c.resposta);
        abreSituacao();
        QString falha;
        // An answer that cannot be read throws; only the truncated case expects this.
        try {
            dm->ConsultaNotasNaoConfirmadas(&lista);
        } catch (const kv::BaseException &e) {
            falha = e.message();
        }
        const QStringList r = eventos.filter(QStringLiteral("ResultadoNFCe"));
        if (c.situacao.isEmpty()) {
            // An answer that cannot be read is a failure with a message.
            EXPECT_FALSE(falha.isEmpty());
            EXPECT_TRUE(r.isEmpty());
        } else {
            EXPECT_TRUE(falha.isEmpty()) << falha.toStdString();
            ASSERT_EQ(r.size(), 1);
            // Fields 3 and 4 of the result: situation and reason.
            EXPECT_EQ(r[0].section(u'|', 3, 4), c.situacao);
            // An Aviso with the reason appears exactly when the reason ends in "; nada foi
            // gravado.", the cases where the protocol is refused.
            EXPECT_EQ(eventos.contains(QStringLiteral("Aviso: ") + r[0].section(u'|', 4, 4)),
                      c.situacao.endsWith(nada));
        }
        // Protocol number, status and denial reason joined with '|', e.g. "135260000000042|100|"
        // for its own authorisation.
        EXPECT_EQ(coluna("nfe_infprot_nprot") + '|' + coluna("nfe_infprot_cstat") + '|' + coluna("nfe_infdeneg_msg"),
                  c.gravado);
    }
}

// A DPEC note sent with the same type, reason and time it was built with; only batch acceptance
// and a situation answer are queued, no service status.
TEST_F(EnvioNFeTest, DpecNoteConfirmedByTheSituationQueryStoresItsRegistrationAndPrintsNothing)
{
    const QString justificativa = QStringLiteral("Falha no acesso ao SEFAZ");
    const QDateTime contingencia(QDate(2026, 3, 5), QTime(14, 0));
    const QString id = notaDpec(justificativa, contingencia);

    dm = modulo(QStringLiteral("1"));
    servidor->enfileirar(servicoAutorizacao + QStringLiteral("/nfeAutorizacaoLote"), respostaLote());
    servidor->enfileirar(servicoConsulta + QStringLiteral("/nfeConsultaNF"), respostaSituacao(id.mid(3), false));
    lista.Close();
    abreLista(QStringLiteral("1"));
    // The situation answer is the authorised one for this note's key.
    ASSERT_TRUE(dm->EnviarNFe(&lista, 3, justificativa, contingencia, false)) << eventos.join('\n').toStdString();

    EXPECT_EQ(eventos.filter(QStringLiteral("ResultadoDPEC")),
              QStringList{QStringLiteral("ResultadoDPEC|501|") + id +
                          QStringLiteral("|confirmada no DPEC|Autorizado o uso da NF-e")});
    // The DPEC registration takes the protocol's number, and the reason is the protocol's.
    EXPECT_EQ(coluna("nfe_dpec_nregdpec"), "135260000000042");
    EXPECT_EQ(coluna("nfe_dpec_xmotivo"), "Autorizado o uso da NF-e");
    // One DPEC print status, yet no print job and no PDF.
    EXPECT_EQ(eventos.filter(QStringLiteral("Imprimindo nota DPEC")).size(), 1);
    EXPECT_FALSE(impressao->AguardaJob(jobs + 1, 500).has_value());
    EXPECT_TRUE(pdfs().isEmpty());
}

// Same DPEC note, but the situation answer's protocol names a key differing in one character.
TEST_F(EnvioNFeTest, DpecNoteIsNotConfirmedByAnotherNotesProtocol)
{
    const QString justificativa = QStringLiteral("Falha no acesso ao SEFAZ");
    const QDateTime contingencia(QDate(2026, 3, 5), QTime(14, 0));
    const QString id = notaDpec(justificativa, contingencia);
    QString outra = id.mid(3);
    // Index 30 switched as in the situation cases, giving a key one character away.
    outra[30] = outra[30] == u'1' ? u'2' : u'1';

    dm = modulo(QStringLiteral("1"));
    servidor->enfileirar(servicoAutorizacao + QStringLiteral("/nfeAutorizacaoLote"), respostaLote());
    servidor->enfileirar(servicoConsulta + QStringLiteral("/nfeConsultaNF"), respostaProtocolo(100, outra, 100));
    lista.Close();
    abreLista(QStringLiteral("1"));
    ASSERT_TRUE(dm->EnviarNFe(&lista, 3, justificativa, contingencia, false)) << eventos.join('\n').toStdString();

    EXPECT_EQ(eventos.filter(QStringLiteral("ResultadoDPEC")),
              QStringList{QStringLiteral("ResultadoDPEC|501|") + id +
                          QStringLiteral("|não confirmada no DPEC|O protocolo da resposta é de outra NF-e (chave ") +
                          outra + QStringLiteral("); nada foi gravado.")});
    // No registration is stored, and the note in memory keeps no protocol either.
    EXPECT_EQ(coluna("nfe_dpec_nregdpec"), "");
    EXPECT_TRUE(nota(*dm).procNFe.nProt.isEmpty());
}

// Emission type 4: generation signs the note with tpEmis 5 and the justification, and sending
// makes no request.
TEST_F(EnvioNFeTest, FsdaNoteIsGeneratedWithItsOwnKeyAndSendingTransmitsNothing)
{
    const QString justificativa = QStringLiteral("Falha no acesso ao SEFAZ");
    const QDateTime contingencia(QDate(2026, 3, 5), QTime(14, 0));
    QTemporaryDir instalacao;
    tdb.exec(QStringLiteral("update conf set confdirinst = '%1' where confempparcod = 10").arg(instalacao.path()));
    dm = modulo(QStringLiteral("1"));
    lista.Close();
    abreLista(QStringLiteral("1"));
    const qsizetype antes = servidor->pedidos().size();

    ASSERT_TRUE(dm->GerarNFe(&lista, 4, justificativa, contingencia, false)) << eventos.join('\n').toStdString();
    const TNFe &n = nota(*dm);
    EXPECT_EQ(n.ide.tpEmis, teFSDA);
    // The signed XML generation kept on the note.
    const QString xml = dm->RURoNFe1.NotasFiscais()[0].XMLAssinado;
    EXPECT_TRUE(xml.contains(QStringLiteral("<tpEmis>5</tpEmis>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<xJust>") + justificativa + QStringLiteral("</xJust>")));
    // The contingency key has its own column; the normal one stays empty.
    EXPECT_EQ(coluna("nfechave_fsda"), n.infNFe.Id);
    // The Id goes to both FSDA columns, with its prefix.
    EXPECT_EQ(coluna("nfe_xml_id_fsda"), n.infNFe.Id);
    EXPECT_EQ(coluna("nfechave"), "");

    eventos.clear();
    lista.Close();
    abreLista(QStringLiteral("1"));
    EXPECT_TRUE(dm->EnviarNFe(&lista, 4, justificativa, contingencia, false));
    // Sending runs through its statuses and finishes without any result, answer or output.
    EXPECT_EQ(eventos, (QStringList{QStringLiteral("Status: Gerando..."), QStringLiteral("Status: Assinando..."),
                                    QStringLiteral("Status: Validando..."), QStringLiteral("Status: Enviando..."),
                                    QStringLiteral("Status: Finalizado"), QStringLiteral("NotaAtual: ")}));
    // The request count is unchanged, no protocol is stored, and nothing is exported or printed.
    EXPECT_EQ(servidor->pedidos().size(), antes);
    EXPECT_EQ(coluna("nfe_infprot_nprot"), "");
    EXPECT_TRUE(pdfs().isEmpty());
    EXPECT_FALSE(impressao->AguardaJob(jobs + 1, 500).has_value());
}

} // namespace

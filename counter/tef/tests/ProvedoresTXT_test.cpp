// The providers that use the standard exchange files: each one's own names
// under the base folder and a card sale against the stand-in manager, the
// request compared with its golden file; Auttar's extra field, its manager
// program and its texts; Dial and Direcao sharing their folders.

#include "counter/tef/TRURoTEFDProvedoresTXT.h"
#include "counter/tef/tests/ComponenteTEFTeste.h"
#include "platform/util/Texto.h"
#include "tests/support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using kv::Decimal;
using kv::test::GerenteTEFFalso;

// Programs-folder variables that decide where Auttar's manager program is looked for; the fixture
// takes both out of the environment so each test starts from the base-folder default.
const char *const VarX86 = "ProgramFiles(x86)";
const char *const VarPF = "ProgramFiles";

// Reads a golden file from the source tree named by KV_SOURCE_DIR. When it can't be opened, a
// marker text is returned, so the comparison fails showing that marker.
QByteArray golden(const QString &nome)
{
    QFile f(qEnvironmentVariable("KV_SOURCE_DIR") + QStringLiteral("/counter/tef/tests/golden/") + nome);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(sem arquivo)");
}

// Takes the two programs-folder variables out of the environment around the shared component
// fixture, and restores only those that were set when the test began.
class ProvedoresTXT : public kv::test::ComponenteTEFTeste
{
protected:
    void SetUp() override
    {
        // Saved before they are unset; a null array means the variable was absent, and it is then
        // left absent at teardown.
        x86 = qgetenv(VarX86);
        pf = qgetenv(VarPF);
        qunsetenv(VarX86);
        qunsetenv(VarPF);
        // The base setup runs only after the variables are cleared, so any component it builds
        // sees them absent.
        ComponenteTEFTeste::SetUp();
    }
    void TearDown() override
    {
        // The shared fixture is torn down before the variables come back, so nothing it does on
        // teardown sees the caller's environment.
        ComponenteTEFTeste::TearDown();
        if (!x86.isNull())
            qputenv(VarX86, x86);
        if (!pf.isNull())
            qputenv(VarPF, pf);
    }

    QByteArray x86, pf;
};

// One provider's expectations: the manager type, its Name, five paths relative to the base folder,
// and a getter for its typed accessor, which must return the same object as Gerenciador(tipo).
struct Provedor
{
    TRURoTEFDTipo tipo;
    const char *nome;
    const char *req, *resp, *sts, *temp, *exe;
    std::function<TRURoTEFDClass *(const TRURoTEFD &)> publicado;
};

TEST_F(ProvedoresTXT, EachProviderSellsByCardOnItsOwnFilesUnderTheBaseFolder)
{
    // Direcao's exchange files are Dial's own TEF_DIAL paths, with a separate manager program.
    // Auttar's program lands under the base in "Program Files (x86)" because SetUp cleared both
    // programs-folder variables.
    const Provedor provedores[] = {
        {gpTefDial, "TEF_DIAL", "TEF_DIAL/req/intpos.001", "TEF_DIAL/resp/intpos.001",
         "TEF_DIAL/resp/intpos.sts", "TEF_DIAL/req/intpos.tmp", "TEF_DIAL/tef_dial.exe",
         [](const TRURoTEFD &t) -> TRURoTEFDClass * { return t.TEFDial(); }},
        {gpTefDisc, "TEF_Disc", "TEF_Disc/req/intpos.001", "TEF_Disc/resp/intpos.001",
         "TEF_Disc/resp/intpos.sts", "TEF_Disc/req/intpos.tmp", "TEF_Disc/tef_Disc.exe",
         [](const TRURoTEFD &t) -> TRURoTEFDClass * { return t.TEFDisc(); }},
        {gpHiperTef, "HiperTEF", "HiperTEF/req/IntPos.001", "HiperTEF/resp/IntPos.001",
         "HiperTEF/resp/IntPos.sts", "HiperTEF/req/IntPos.tmp", "HiperTEF/HiperTEF.exe",
         [](const TRURoTEFD &t) -> TRURoTEFDClass * { return t.TEFHiper(); }},
        {gpTefGpu, "TEF_GPU", "TEF_GPU/req/intpos.001", "TEF_GPU/resp/intpos.001",
         "TEF_GPU/resp/intpos.sts", "TEF_GPU/req/intpos.tmp", "TEF_GPU/GPU.exe",
         [](const TRURoTEFD &t) -> TRURoTEFDClass * { return t.TEFGPU(); }},
        {gpGoodCard, "GoodCard", "good/getreq.dat", "good/getresp.dat",
         "good/getstat.dat", "good/gettemp.dat", "good/GETGoodMed.exe",
         [](const TRURoTEFD &t) -> TRURoTEFDClass * { return t.TEFGood(); }},
        {gpFoxWin, "FwTEF", "FwTEF/req/intpos.001", "FwTEF/rsp/intpos.001",
         "FwTEF/rsp/intpos.sts", "FwTEF/req/intpos.tmp", "FwTEF/bin/FwTEF.exe",
         [](const TRURoTEFD &t) -> TRURoTEFDClass * { return t.TEFFoxWin(); }},
        {gpPetrocard, "PetroCard", "CardTech/req/intpos.001", "CardTech/resp/intpos.001",
         "CardTech/resp/intpos.sts", "CardTech/req/intpos.tmp", "CardTech/sac.exe",
         [](const TRURoTEFD &t) -> TRURoTEFDClass * { return t.TEFPetrocard(); }},
        {gpCrediShop, "CrediShop", "tef_cshp/req/intpos.001", "tef_cshp/resp/intpos.001",
         "tef_cshp/resp/intpos.sts", "tef_cshp/req/intpos.tmp", "tef_cshp/vpos_tef.exe",
         [](const TRURoTEFD &t) -> TRURoTEFDClass * { return t.TEFCrediShop(); }},
        {gpConvCard, "ConvCard", "ger_convenio/tx/crtsol.001", "ger_convenio/rx/crtsol.001",
         "ger_convenio/rx/crtsol.ok", "ger_convenio/tx/crtsol.tmp", "ger_convcard/convcard.exe",
         [](const TRURoTEFD &t) -> TRURoTEFDClass * { return t.TEFConvCard(); }},
        {gpCliSiTefModular, "CliSiTefModular", "Client/req/intpos.001", "Client/resp/intpos.001",
         "Client/resp/intpos.sts", "Client/req/intpos.tmp", "Client/ClientSiTef.exe",
         [](const TRURoTEFD &t) -> TRURoTEFDClass * { return t.TEFCliSiTefModular(); }},
        {gpTefDirecao, "TEF_Direcao", "TEF_DIAL/req/intpos.001", "TEF_DIAL/resp/intpos.001",
         "TEF_DIAL/resp/intpos.sts", "TEF_DIAL/req/intpos.tmp", "DPOS8/Bin/GPDirecao.exe",
         [](const TRURoTEFD &t) -> TRURoTEFDClass * { return t.TEFDirecao(); }},
        {gpTefElgin, "TEF_Elgin", "Cliente/req/intpos.001", "Cliente/resp/intpos.001",
         "Cliente/resp/intpos.sts", "Cliente/req/intpos.tmp", "ELGIN/TEFPassivo/E1_TEFPay_Passivo.exe",
         [](const TRURoTEFD &t) -> TRURoTEFDClass * { return t.TEFElgin(); }},
        {gpTefAuttar, "TEFAuttar", "Auttar_TefIP/req/intpos.001", "Auttar_TefIP/resp/intpos.001",
         "Auttar_TefIP/resp/intpos.sts", "Auttar_TefIP/req/intpos.tmp",
         "Program Files (x86)/Auttar/IntegradorTEF-IP.exe",
         [](const TRURoTEFD &t) -> TRURoTEFDClass * { return t.TEFAuttar(); }},
    };
    // A single golden request serves every provider: the exchange file's content is the same
    // whatever the provider's folder, apart from Direcao's identification.
    const QByteArray esperado = golden(QStringLiteral("crt_troca_arquivos.txt"));
    for (const Provedor &p : provedores) {
        SCOPED_TRACE(p.nome);
        // A new component for each provider, but files on disk stay between passes, which is how
        // Direcao finds Dial's last identification.
        tef = novo();
        TRURoTEFDClass *gp = tef->Gerenciador(p.tipo);
        EXPECT_EQ(p.publicado(*tef), gp);
        EXPECT_EQ(gp->Name, QLatin1String(p.nome));
        EXPECT_EQ(gp->ArqReq(), base(QLatin1String(p.req)));
        EXPECT_EQ(gp->ArqResp(), base(QLatin1String(p.resp)));
        EXPECT_EQ(gp->ArqSTS(), base(QLatin1String(p.sts)));
        EXPECT_EQ(gp->ArqTemp(), base(QLatin1String(p.temp)));
        EXPECT_EQ(gp->GPExeName(), base(QLatin1String(p.exe)));
        EXPECT_TRUE(gp->AutoAtivarGP);
        EXPECT_EQ(gp->NumVias(), 2);
        EXPECT_EQ(gp->EsperaSTS, 7);
        EXPECT_NE(dynamic_cast<TRURoTEFDRespTXT *>(gp->Resp()), nullptr);

        GerenteTEFFalso &g = gerenteDe(gp);
        // The sequence starts at 1000 before Inicializar; the sale's request in the golden file
        // carries 1003. Direcao, run on Dial's folder after Dial, continues from there and its
        // sale carries 1006, the same three steps further on.
        gp->IDSeq = 1000;
        tef->Inicializar(p.tipo);
        EXPECT_TRUE(gp->CRT(Decimal::fromString(u"12.34"), QStringLiteral("01"), QStringLiteral("COO 55")));
        // Direcao works on the Dial's folder: its identifications go on
        // after the last one drawn there.
        QByteArray esperadoAqui = esperado;
        if (p.tipo == gpTefDirecao)
            esperadoAqui.replace("001-000 = 1003", "001-000 = 1006");
        EXPECT_EQ(g.ultimoArquivo, esperadoAqui);
        // The approved sale waits in a backup named after the provider.
        EXPECT_EQ(QFileInfo(gp->ArquivosBackup().value(0)).fileName(),
                  QStringLiteral("RURo_%1_001.tef").arg(QLatin1String(p.nome)));
        // Its response stays for the confirmation; Direcao, next on the same
        // files, would take it for its own pending sale.
        tef->ApagarRespostasPendentes();
    }
}

TEST_F(ProvedoresTXT, AuttarMarksTheSecondCardAndTheConfirmationBeforeItAndKeepsItsOwnTexts)
{
    TRURoTEFDAuttar *auttar = tef->TEFAuttar();
    gerenteDe(auttar);
    tef->SetMultiplosCartoes(true);
    // The coupon stays open: both cards are still pending at the end.
    tef->SetAutoFinalizarCupom(false);
    // Records each request's header and trimmed field 99 just before the request is finished.
    QStringList enviados;
    tef->OnAntesFinalizarRequisicao = [&enviados](TRURoTEFDReq *req) {
        enviados.append(req->Header() + QLatin1Char(':') + kv::aparar(req->Conteudo.LeInformacao(99, 0)->AsString()));
    };
    tef->Inicializar(gpTefAuttar);
    ASSERT_TRUE(auttar->CRT(Decimal(40), QStringLiteral("01")));
    ASSERT_TRUE(auttar->CRT(Decimal(60), QStringLiteral("01")));
    // Activation requests are dropped so only the sale flow is compared: the first card goes out
    // with an empty field 99, then the first card's confirmation and the second card's sale both
    // carry 1.
    enviados.removeAll(QStringLiteral("ATV:"));
    EXPECT_EQ(enviados, (QStringList{"CRT:", "CNF:1", "CRT:1"}));

    // The second card is undone: no "last transaction cancelled" notice,
    // but the warning to keep the coupon.
    ecf.mensagens.clear();
    // Undoing the pending cards should give the keep-the-coupon warning to the fiscal printer's
    // messages, not the last-transaction-cancelled notice.
    tef->CancelarTransacoesPendentes();
    EXPECT_FALSE(ecf.mensagens.join(u'|').contains(QStringLiteral("Última Transação TEF foi cancelada")))
        << ecf.mensagens.join(u'|').toStdString();
    EXPECT_TRUE(ecf.mensagens.contains(QStringLiteral("opmOK: Transação TEF não Efetuada Reter o Cupom Fiscal!")))
        << ecf.mensagens.join(u'|').toStdString();
}

TEST_F(ProvedoresTXT, AuttarFindsItsManagerUnderTheProgramsFolderOfTheEnvironment)
{
    // A null pointer leaves the variable unset; an empty string sets it to empty.
    struct Caso
    {
        const char *x86;
        const char *pf;
        QString esperado;
    };
    // The x86 folder is trimmed and wins over the plain one. An empty x86 falls back to
    // ProgramFiles, whose Windows drive path is mapped under the base folder. With neither set,
    // the default is the base's "Program Files (x86)".
    const Caso casos[] = {
        {" /opt/prog86 ", "/opt/prog", QStringLiteral("/opt/prog86/Auttar/IntegradorTEF-IP.exe")},
        {"", R"(C:\Program Files)", base(QStringLiteral("Program Files/Auttar/IntegradorTEF-IP.exe"))},
        {nullptr, nullptr, base(QStringLiteral("Program Files (x86)/Auttar/IntegradorTEF-IP.exe"))},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.esperado.toStdString());
        if (c.x86)
            qputenv(VarX86, c.x86);
        else
            qunsetenv(VarX86);
        if (c.pf)
            qputenv(VarPF, c.pf);
        else
            qunsetenv(VarPF);
        // A new component for each case, so the manager path is built with that case's
        // environment.
        EXPECT_EQ(novo()->TEFAuttar()->GPExeName(), c.esperado);
    }
}

TEST_F(ProvedoresTXT, DialAndDirecaoShareTheirFoldersAndClearEachOthersLeftovers)
{
    TRURoTEFDClass *dial = tef->TEFDial();
    TRURoTEFDClass *direcao = tef->TEFDirecao();
    // Request, response and status files are the same for both; only the manager program differs.
    EXPECT_EQ(dial->ArqReq(), direcao->ArqReq());
    EXPECT_EQ(dial->ArqResp(), direcao->ArqResp());
    EXPECT_EQ(dial->ArqSTS(), direcao->ArqSTS());
    EXPECT_NE(dial->GPExeName(), direcao->GPExeName());
    GerenteTEFFalso &g = gerenteDe(dial);
    dial->Habilitado = true;
    direcao->Habilitado = true;
    tef->Inicializar();
    EXPECT_TRUE(dial->Inicializado());
    EXPECT_TRUE(direcao->Inicializado());

    // A response Dial left behind (of a request it drew) is gone when
    // Direcao asks its manager: the desk's back-ends on one folder answer
    // for one another.
    TRURoTEFArquivo sobra;
    // The leftover looks like a response to an ADM request: field 000-000 "ADM", 001-000 Dial's
    // current IDSeq, and 999-999 "0".
    sobra.GravaInformacao(0, 0, QStringLiteral("ADM"));
    sobra.GravaInformacao(1, 0, QString::number(dial->IDSeq));
    sobra.GravaInformacao(999, 999, QStringLiteral("0"));
    sobra.GravarArquivo(dial->ArqResp());
    // Direcao's activation must clear the response Dial drew before it sends its own request.
    direcao->ATV();
    EXPECT_FALSE(QFileInfo::exists(dial->ArqResp()));
    EXPECT_TRUE(g.requisicoes.last().startsWith(QStringLiteral("ATV")));
}

} // namespace

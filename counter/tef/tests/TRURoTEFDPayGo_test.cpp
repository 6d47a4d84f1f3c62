// PayGo and Scope/Getcard: the capabilities field for a table of settings,
// the identification fields of their requests, the receipt copies and the
// confirmation their responses ask for, and PayGo working on the Dial files
// when its own folder is missing.

#include "counter/tef/TRURoTEFDPayGo.h"
#include "counter/tef/tests/ComponenteTEFTeste.h"
#include "tests/support/QtPrinters.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <memory>

namespace {

using kv::Decimal;
using kv::test::GerenteTEFFalso;

class PayGo : public kv::test::ComponenteTEFTeste
{
protected:
    // Returns the Scope/Getcard manager from the same component. dynamic_cast gives null if that
    // slot holds another type.
    TRURoTEFDDialScopeGetcard *scope() const
    {
        return dynamic_cast<TRURoTEFDDialScopeGetcard *>(tef->Gerenciador(gpTefDialScopeGetcard));
    }
};

TEST_F(PayGo, CapabilitiesFollowTheSettingsBitByBit)
{
    struct Caso
    {
        bool automatico, saque, desconto, reduzida, vias, reajuste, nsuEstendido;
        int paygo, scope;
    };
    // Each row sets the component and back-end options and gives the capabilities expected from
    // PayGo and from Scope/Getcard. Comparing rows shows which option moves which bit. For
    // example, with everything else equal, the extended-NSU setting adds 128 to PayGo only (6+128
    // against 6).
    const Caso casos[] = {
        // The component's defaults without automatic payment.
        {false, true, true, false, true, false, true, 143, 15},
        {true, true, true, false, true, false, true, 4, 0},
        {true, true, false, false, true, false, true, 5, 1},
        {true, false, true, false, true, false, true, 6, 2},
        {true, false, false, true, true, true, true, 4, 0},
        {false, false, false, true, true, true, false, 4 + 8 + 16 + 96, 4 + 8 + 16},
        // The reduced copy counts only with separate copies.
        {false, true, false, true, false, false, false, 5, 5},
        {false, false, true, false, false, false, true, 6 + 128, 6},
    };
    TRURoTEFDPayGo *paygo = tef->TEFPayGo();
    for (const Caso &c : casos) {
        SCOPED_TRACE(testing::Message() << c.paygo << "/" << c.scope);
        tef->SetAutoEfetuarPagamento(c.automatico);
        tef->SuportaSaque = c.saque;
        tef->SuportaDesconto = c.desconto;
        tef->ImprimirViaClienteReduzida = c.reduzida;
        paygo->SuportaViasDiferenciadas = c.vias;
        // Both back-ends get the same copy setting, because the reduced-copy bit depends on it.
        scope()->SuportaViasDiferenciadas = c.vias;
        paygo->SuportaReajusteValor = c.reajuste;
        paygo->SuportaNSUEstendido = c.nsuEstendido;
        EXPECT_EQ(paygo->Capacidades(), c.paygo);
        EXPECT_EQ(scope()->Capacidades(), c.scope);
    }
}

TEST_F(PayGo, RequestsCarryTheIdentificationAndTheTransactionTimeOfTheirFamily)
{
    tef->Identificacao.NomeAplicacao = QStringLiteral("Kelvora");
    tef->Identificacao.VersaoAplicacao = QStringLiteral("3.1");
    tef->Identificacao.SoftwareHouse = QStringLiteral("Kelvora Sistemas");
    struct Caso
    {
        TRURoTEFDTipo tipo;
        QStringList venda, cancelamento;
    };
    // Only the PayGo family sends field 725 with its name and version, as the Scope/Getcard rows
    // show.
    const QString versao = QStringLiteral("725-000 = RURoTEFDPayGo 1.0.2");
    const Caso casos[] = {
        {gpPayGo,
         {"706-000 = 143", "716-000 = Kelvora Sistemas", versao, "733-000 = 225", "735-000 = Kelvora",
          "736-000 = 3.1"},
         {"706-000 = 143", "716-000 = Kelvora Sistemas", "717-000 = 260109153045", versao, "733-000 = 225",
          "735-000 = Kelvora", "736-000 = 3.1"}},
        {gpTefDialScopeGetcard,
         {"706-000 = 15", "716-000 = Kelvora Sistemas", "733-000 = 210", "735-000 = Kelvora", "736-000 = 3.1"},
         {"706-000 = 15", "716-000 = Kelvora Sistemas", "717-000 = 260109153045", "733-000 = 210",
          "735-000 = Kelvora", "736-000 = 3.1"}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(NomeTipo(c.tipo).toStdString());
        TRURoTEFDClass *gp = tef->Gerenciador(c.tipo);
        // The request folder must exist before the fake manager can write requests into it.
        QDir().mkpath(base(QStringLiteral("PAYGO/REQ")));
        GerenteTEFFalso &g = gerenteDe(gp);
        tef->Inicializar(c.tipo);
        // Keeps only the 7xx identification lines of the last request, in the order they were
        // written.
        const auto campos7xx = [&g] {
            QStringList s;
            for (const QString &l : g.ultimaRequisicao)
                if (l.startsWith(u'7'))
                    s.append(l);
            return s;
        };
        ASSERT_TRUE(gp->CRT(Decimal(10), QStringLiteral("01")));
        EXPECT_EQ(campos7xx(), c.venda);
        // Only the cancellation carries 717: 2026-01-09 15:30:45 is written as "260109153045".
        gp->CNC(QStringLiteral("REDE"), QStringLiteral("123"), QDateTime(QDate(2026, 1, 9), QTime(15, 30, 45)),
                Decimal(10));
        EXPECT_EQ(campos7xx(), c.cancelamento);
        // A confirmation carries no identification.
        gp->CNF(QStringLiteral("REDE"), QStringLiteral("123"), QStringLiteral("F"));
        EXPECT_EQ(campos7xx(), QStringList());
        // Clears pending responses so the next family starts with none.
        tef->ApagarRespostasPendentes();
    }
}

// The response lines of a receipt: 028/029 as the generic protocol gives
// them, full and reduced customer copies and the store copy.
TRURoTEFArquivo comprovantes()
{
    // Each count line (028, 710, 712, 714) is followed by that many numbered lines of that copy.
    TRURoTEFArquivo a;
    a.GravaInformacao(0, 0, QStringLiteral("CRT"));
    a.GravaInformacao(9, 0, QStringLiteral("0"));
    a.GravaInformacao(12, 0, QStringLiteral("555"));
    a.GravaInformacao(28, 0, QStringLiteral("1"));
    a.GravaInformacao(29, 1, QStringLiteral("\"GENERICA\""));
    a.GravaInformacao(710, 0, QStringLiteral("1"));
    a.GravaInformacao(711, 1, QStringLiteral("\"REDUZIDA\""));
    a.GravaInformacao(712, 0, QStringLiteral("2"));
    a.GravaInformacao(713, 1, QStringLiteral("\"CLIENTE 1\""));
    a.GravaInformacao(713, 2, QStringLiteral("\"CLIENTE 2\""));
    a.GravaInformacao(714, 0, QStringLiteral("1"));
    a.GravaInformacao(715, 1, QStringLiteral("\"LOJA\""));
    return a;
}

TEST_F(PayGo, ResponsesPrintTheCopiesTheyAskForAndSayWhetherToConfirm)
{
    struct Caso
    {
        const char *nome;
        QStringList extra;  // "key=value", an empty value removes the line
        bool reduzida;
        QStringList via1, via2;
        bool confirma;
    };
    const QStringList generica{"GENERICA"}, cliente{"CLIENTE 1", "CLIENTE 2"}, loja{"LOJA"};
    // Each case edits the base receipt and states the first and second copies and whether
    // confirmation is required. 737 picks which copies print. A missing copy falls back to the
    // 028/029 lines.
    const Caso casos[] = {
        {"ambas", {}, false, cliente, loja, true},
        {"so cliente", {"737-000=1"}, false, cliente, {}, true},
        {"so loja", {"737-000=2"}, false, {}, loja, true},
        {"loja sem linhas proprias", {"737-000=2", "714-000="}, false, {}, generica, true},
        {"reduzida", {"737-000=3"}, true, {"REDUZIDA"}, loja, true},
        {"reduzida vazia toma a completa", {"710-000="}, true, cliente, loja, true},
        {"sem copias proprias", {"710-000=", "712-000=", "714-000="}, false, generica, generica, true},
        {"729 dispensa", {"729-000=1"}, false, cliente, loja, false},
        {"729 exige", {"729-000=2", "028-000=", "029-001="}, false, cliente, loja, true},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        for (const bool ehScope : {false, true}) {
            // The same expectations must hold for both response classes.
            std::unique_ptr<TRURoTEFDRespPayGo> r = ehScope ? std::make_unique<TRURoTEFDRespScopeGetcard>()
                                                            : std::make_unique<TRURoTEFDRespPayGo>();
            r->Conteudo = comprovantes();
            for (const QString &e : c.extra)
                r->Conteudo.GravaInformacao(e.section(u'=', 0, 0), e.section(u'=', 1));
            r->ViaClienteReduzida = c.reduzida;
            r->ConteudoToProperty();
            EXPECT_EQ(r->ImagemComprovante1aVia, c.via1);
            EXPECT_EQ(r->ImagemComprovante2aVia, c.via2);
            // The line count is the longer of the two copies, for example 2 when the customer copy
            // has 2 lines and the store copy has 1.
            EXPECT_EQ(r->QtdLinhasComprovante, std::max(c.via1.size(), c.via2.size()));
            EXPECT_EQ(r->ExigeConfirmacao, c.confirma);
            // Field 012 is read as the NFC-e/SAT authorisation, "555", in every case.
            EXPECT_EQ(r->NFCeSAT.Autorizacao, QStringLiteral("555"));
        }
    }
}

TEST_F(PayGo, PayGoReadsTheNetworkAndCardLinesScopeOnlyTheAmounts)
{
    TRURoTEFArquivo a = comprovantes();
    // Amounts arrive in hundredths: 1500 becomes 15, 200 becomes 2, and 50 (727) becomes 0.5.
    a.GravaInformacao(707, 0, QStringLiteral("1500"));
    a.GravaInformacao(708, 0, QStringLiteral("200"));
    a.GravaInformacao(727, 0, QStringLiteral("50"));
    a.GravaInformacao(731, 0, QStringLiteral("2"));
    a.GravaInformacao(732, 0, QStringLiteral("3"));
    a.GravaInformacao(739, 0, QStringLiteral("044"));
    a.GravaInformacao(740, 0, QStringLiteral("411111******1234"));
    a.GravaInformacao(741, 0, QStringLiteral("FULANO"));
    a.GravaInformacao(747, 0, QStringLiteral("1230"));

    TRURoTEFDRespPayGo paygo;
    paygo.Conteudo = a;
    paygo.ConteudoToProperty();
    EXPECT_EQ(paygo.ValorOriginal, Decimal(15));
    EXPECT_EQ(paygo.Saque, Decimal(2));
    EXPECT_EQ(paygo.TaxaServico, Decimal::fromString(u"0.5"));
    EXPECT_TRUE(paygo.Debito);
    EXPECT_FALSE(paygo.Credito);
    EXPECT_EQ(paygo.TipoOperacao, opParcelado);
    EXPECT_EQ(paygo.ParceladoPor, parcLoja);
    EXPECT_EQ(paygo.CodigoRedeAutorizada, QStringLiteral("044"));
    EXPECT_EQ(paygo.NFCeSAT.Bandeira, QStringLiteral("VISANET"));
    EXPECT_EQ(paygo.NFCeSAT.CNPJCredenciadora, QStringLiteral("01.027.058/0001-91"));
    EXPECT_EQ(paygo.NFCeSAT.CodCredenciadora, QStringLiteral("012"));
    EXPECT_EQ(paygo.BIN, QStringLiteral("411111******1234"));
    EXPECT_EQ(paygo.NFCeSAT.UltimosQuatroDigitos, QStringLiteral("1234"));
    EXPECT_EQ(paygo.NFCeSAT.DonoCartao, QStringLiteral("FULANO"));
    EXPECT_EQ(paygo.NFCeSAT.DataExpiracao, QStringLiteral("1230"));

    // A code outside the table keeps the code as given; 748 names the
    // network.
    a.GravaInformacao(739, 0, QStringLiteral("4242"));
    a.GravaInformacao(748, 0, QStringLiteral("ADMINISTRADORA"));
    // Clear first, so values from the previous read cannot survive into this one.
    paygo.Clear();
    paygo.Conteudo = a;
    paygo.ConteudoToProperty();
    EXPECT_EQ(paygo.NFCeSAT.CodCredenciadora, QStringLiteral("4242"));
    EXPECT_EQ(paygo.NFCeSAT.Bandeira, QStringLiteral("ADMINISTRADORA"));
    EXPECT_EQ(paygo.NomeAdministradora, QStringLiteral("ADMINISTRADORA"));

    TRURoTEFDRespScopeGetcard scope;
    scope.Conteudo = a;
    // Scope/Getcard takes only the amounts and leaves the network and card fields empty.
    scope.ConteudoToProperty();
    EXPECT_EQ(scope.ValorOriginal, Decimal(15));
    EXPECT_EQ(scope.TaxaServico, Decimal::fromString(u"0.5"));
    EXPECT_EQ(scope.CodigoRedeAutorizada, QString());
    EXPECT_EQ(scope.NFCeSAT.Bandeira, QString());
    EXPECT_EQ(scope.NomeAdministradora, QString());
    EXPECT_EQ(scope.BIN, QString());
}

TEST_F(PayGo, AReceiptThatNeedsNoConfirmationIsPrintedWithoutBackupOrConfirmation)
{
    struct Caso
    {
        const char *valor729;
        int backupsAoImprimir;
        bool confirmou;
    };
    // With 729=1 the receipt prints with no backup on disk and no CNF follows. With 729=2 one
    // backup exists while printing and the last request is a CNF.
    const Caso casos[] = {{"1", 0, false}, {"2", 1, true}};
    TRURoTEFDPayGo *paygo = tef->TEFPayGo();
    QDir().mkpath(base(QStringLiteral("PAYGO/REQ")));
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.valor729);
        GerenteTEFFalso &g = gerenteDe(paygo);
        // Adds 729 to every response the fake manager returns, so the ADM response carries the
        // case's value.
        g.ajustaResposta = [&c](const QString &, TRURoTEFArquivo &r) {
            r.GravaInformacao(729, 0, QLatin1String(c.valor729));
        };
        tef->Inicializar(gpPayGo);
        QList<int> backups;
        const auto imprime = tef->OnComandaECFImprimeVia;
        tef->OnComandaECFImprimeVia = [&](TRURoTEFDTipoRelatorio t, int via, const QStringList &img, int &ret) {
            // Counts the backups present at each print. Only the first print is checked.
            backups.append(static_cast<int>(paygo->ArquivosBackup().size()));
            imprime(t, via, img, ret);
        };
        ASSERT_TRUE(paygo->ADM());
        // Restores the original handler before the loop iteration ends, because the wrapper refers
        // to the local `backups`.
        tef->OnComandaECFImprimeVia = imprime;
        ASSERT_FALSE(backups.isEmpty());
        EXPECT_EQ(backups.first(), c.backupsAoImprimir);
        EXPECT_EQ(g.requisicoes.last().startsWith(QStringLiteral("CNF")), c.confirmou)
            << g.requisicoes.last().toStdString();
        // In both cases the backup is gone by the end.
        EXPECT_TRUE(paygo->ArquivosBackup().isEmpty());
    }
}

TEST_F(PayGo, PayGoWorksOnTheDialFilesWhenItsOwnFolderIsMissing)
{
    struct Caso
    {
        const char *nome;
        bool pastaPayGo, pastaDial, arquivoProprio;
        QString esperado;
    };
    const QString dial = base(QStringLiteral("TEF_DIAL/req/intpos.001"));
    const QString proprio = base(QStringLiteral("PAYGO/REQ/intpos.001"));
    const QString outro = base(QStringLiteral("outro/req/intpos.001"));
    const Caso casos[] = {
        {"so a do Dial", false, true, false, dial},
        {"as duas", true, true, false, proprio},
        {"nenhuma", false, false, false, proprio},
        {"arquivo mudado pela aplicacao", false, true, true, outro},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // Each case starts from an empty base folder, so folders from the previous case do not
        // affect the lookup.
        QDir(base(QString())).removeRecursively();
        if (c.pastaPayGo)
            QDir().mkpath(base(QStringLiteral("PAYGO/REQ")));
        if (c.pastaDial)
            QDir().mkpath(base(QStringLiteral("TEF_DIAL/req")));
        // A new component resolves the file paths again for this case's folders.
        tef = novo();
        TRURoTEFDPayGo *paygo = tef->TEFPayGo();
        EXPECT_EQ(paygo->Name, QStringLiteral("PagGo"));
        if (c.arquivoProprio)
            paygo->SetArqReq(outro);
        // Keeps initialisation from trying to start the manager program.
        paygo->AutoAtivarGP = false;
        // Nobody answers (or the folder is not there): only where it
        // looked matters here.
        EXPECT_THROW(tef->Inicializar(gpPayGo), ERURoTEFErro);
        EXPECT_EQ(paygo->ArqReq(), c.esperado);
        // When the Dial folder is used, every file path moves to TEF_DIAL, including the status,
        // temporary and executable paths.
        if (c.esperado == dial) {
            EXPECT_EQ(paygo->ArqResp(), base(QStringLiteral("TEF_DIAL/resp/intpos.001")));
            EXPECT_EQ(paygo->ArqSTS(), base(QStringLiteral("TEF_DIAL/resp/intpos.sts")));
            EXPECT_EQ(paygo->ArqTemp(), base(QStringLiteral("TEF_DIAL/req/intpos.tmp")));
            EXPECT_EQ(paygo->GPExeName(), base(QStringLiteral("TEF_DIAL/tef_dial.exe")));
        }
    }
}

} // namespace

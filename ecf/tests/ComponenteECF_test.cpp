// The component's model choice with the settings it carries over, the
// activation with the port search, the state reader, the tags and the
// event frame around a driver call.
#include "ecf/base/RegistroDriversECF.h"
#include "ecf/tests/ApoioComponente.h"

#include "platform/device/TRURoDevice.h"

#include <QPlainTextEdit>
#include <QRegularExpression>

namespace {

using kv::test::ComponenteFixture;
using kv::test::DriverGravador;
using kv::test::kModeloTeste;
using kv::test::kModeloTeste2;

using kv::test::mensagemDe;

using ModeloTest = ComponenteFixture;

// The test sets every value the model change should copy to the new driver. It also sets some that
// it should not copy: PreVenda, PaginaDeCodigo and MsgPausaRelatorio. After the switch it reads
// each one back from the new driver.
TEST_F(ModeloTest, ChangingTheModelCarriesTheListedSettingsAndTakesTheNewDriversOwnDefaults)
{
    ecf->SetTimeOut(9);
    ecf->SetOperador(QStringLiteral("MARIA"));
    ecf->Driver().MsgAguarde = QStringLiteral("Espere %d s");
    ecf->Driver().MsgRelatorio = QStringLiteral("Via %d");
    ecf->Driver().MsgPausaRelatorio = QStringLiteral("pausa trocada");
    ecf->Driver().PaginaDeCodigo = 1252;
    ecf->SetDecimaisQtd(4);
    TRURoECFRodape &r = ecf->InfoRodapeCupom();
    r.CupomMania = true;
    r.MinasLegal = true;
    r.ParaibaLegal = true;
    r.SetMD5(QStringLiteral("ABCDEF"));
    r.NotaLegalDF.Imprimir = true;
    r.NotaLegalDF.ProgramaDeCredito = true;
    r.Restaurante.Imprimir = true;
    r.PreVenda = QStringLiteral("77");  // transient: not carried
    bool avisado = false;
    // The wait-message hook is a driver field, so this checks that the handler itself moves to the
    // new driver; it is called on that driver further down.
    ecf->Driver().OnMsgAguarde = [&](const QString &) { avisado = true; };

    ecf->SetModelo(kModeloTeste2);

    // SetModelo has replaced the driver object, so this reference must be taken after the switch;
    // one taken earlier would point at the old driver.
    TRURoECFClass &d = ecf->Driver();
    EXPECT_EQ(d.ModeloStr(), "Gravador 2");
    EXPECT_EQ(ecf->TimeOut(), 9);
    EXPECT_EQ(ecf->Operador(), "MARIA");
    EXPECT_EQ(d.MsgAguarde, "Espere %d s");
    EXPECT_EQ(d.MsgRelatorio, "Via %d");
    EXPECT_EQ(ecf->DecimaisQtd(), 4);
    const TRURoECFRodape &n = ecf->InfoRodapeCupom();
    EXPECT_TRUE(n.CupomMania && n.MinasLegal && n.ParaibaLegal && n.NotaLegalDF.Imprimir
                && n.NotaLegalDF.ProgramaDeCredito && n.Restaurante.Imprimir);
    EXPECT_EQ(n.MD5(), "ABCDEF");
    // "77" was set on the old footer, but after the switch it reads as empty.
    EXPECT_EQ(n.PreVenda, "");
    d.OnMsgAguarde(QString());
    EXPECT_TRUE(avisado);
    // Not carried: the new driver's own.
    EXPECT_EQ(d.PaginaDeCodigo, 850);
    EXPECT_EQ(d.MsgPausaRelatorio, "Pausa do segundo");
    EXPECT_EQ(ecf->Modelo(), kModeloTeste2);
}

// Choosing the model already in use must not rebuild the driver, even while active. A real change
// is refused while active, so the same-model case is accepted only because nothing changes. The
// pointer comparison shows that the same object is kept.
TEST_F(ModeloTest, SettingTheSameModelKeepsTheDriverAlsoWhileActive)
{
    TRURoECFClass *antes = &ecf->Driver();
    ecf->SetModelo(kModeloTeste);
    EXPECT_EQ(&ecf->Driver(), antes);
    ativa();
    ecf->SetModelo(kModeloTeste);
    EXPECT_EQ(&ecf->Driver(), antes);
    EXPECT_TRUE(ecf->Ativo());
}

TEST_F(ModeloTest, RefusalsLeaveTheModelAndDriverAsTheyWere)
{
    ativa();
    TRURoECFClass *antes = &ecf->Driver();
    // The pointer taken above is compared later in this test, which shows that no refusal replaced
    // the driver.
    EXPECT_EQ(mensagemDe([&] { ecf->SetModelo(kModeloTeste2); }), "Não é possível mudar o Modelo com o ECF Ativo");
    ecf->Desativar();
    // ecfECFVirtual needs a virtual ECF object assigned first; without one the setter throws, and
    // this happens even when inactive.
    EXPECT_EQ(mensagemDe([&] { ecf->SetModelo(ecfECFVirtual); }), "RURoECF.ECFVirtual não foi atribuido");
    // A model whose driver this program lacks (every model has one now, so
    // one is taken out of the registry for the while): a clear message,
    // nothing changed.
    {
        // Re-registers the test drivers in its destructor, so the registry is restored when the
        // block ends and the later SetModelo(ecfNenhum) still finds a factory.
        struct Restaura {
            ~Restaura() { kv::test::RegistraDriversTeste(); }
        } restaura;
        // An empty factory makes ecfICash look like a model with no driver.
        kv::RegistraDriverECF(ecfICash, {});
        EXPECT_EQ(mensagemDe([&] { ecf->SetModelo(ecfICash); }),
                  QStringLiteral("O Modelo %1 ainda não está disponível nesta versão").arg(NomeModeloECF(ecfICash)));
        EXPECT_EQ(ecf->Modelo(), kModeloTeste);
        EXPECT_EQ(&ecf->Driver(), antes);
    }
    // Back to no model at all: the base driver.
    ecf->SetModelo(ecfNenhum);
    EXPECT_EQ(ecf->ModeloStr(), "Não Definido");
}

TEST_F(ModeloTest, WritersCheckTheirValues)
{
    ecf->SetTimeOut(3);
    // TempoInicioMsg cannot exceed TimeOut: with TimeOut 3, a request for 10 reads back as 3,
    // while 2 is kept as given.
    ecf->SetTempoInicioMsg(10);
    EXPECT_EQ(ecf->TempoInicioMsg(), 3);
    ecf->SetTempoInicioMsg(2);
    EXPECT_EQ(ecf->TempoInicioMsg(), 2);
    ecf->SetDecimaisQtd(4);
    EXPECT_EQ(ecf->DecimaisQtd(), 4);
    // DecimaisQtd allows 0-4 but DecimaisPreco only 0-3. A refused value leaves the stored one
    // unchanged, so DecimaisPreco still reads 3.
    EXPECT_EQ(mensagemDe([&] { ecf->SetDecimaisQtd(5); }), "Valor de DecimaisQtd deve estar entre 0-4");
    EXPECT_EQ(mensagemDe([&] { ecf->SetDecimaisPreco(4); }), "Valor de DecimaisPreco deve estar entre 0-3");
    EXPECT_EQ(ecf->DecimaisPreco(), 3);
    // Port names are trimmed and upper-cased, so "  com3 " becomes "COM3". A path starting with
    // "/" keeps its case.
    ecf->SetPorta(QStringLiteral("  com3 "));
    EXPECT_EQ(ecf->Porta(), "COM3");
    ecf->SetPorta(QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(ecf->Porta(), "/dev/ttyUSB0");
}

// ---- Activation and the port search ----
class PortaTest : public ComponenteFixture
{
protected:
    void SetUp() override
    {
        ComponenteFixture::SetUp();
        // Gives the search three candidate ports in this order.
        ecf->Device()->PortasSeriais = [] { return QStringList{"COM1", "COM2", "COM3"}; };
        // PortasQueRespondem is static, so it outlives the fixture and must be cleared in
        // TearDown.
        DriverGravador::PortasQueRespondem = {QStringLiteral("COM2")};
    }
    void TearDown() override
    {
        DriverGravador::PortasQueRespondem.clear();
        // Removes the ecfNaoFiscal factory that one test registers, then registers the driver set
        // again, so no test's registry change reaches the next test.
        kv::RegistraDriverECF(ecfNaoFiscal, {});
        kv::RegistraDriversECF();
    }
};

TEST_F(PortaTest, TheSearchTriesThePortsInOrderAndActivatesOnTheOneThatAnswers)
{
    QStringList mensagens;
    // Empty strings are skipped, so only the per-port prompts are counted: one for COM1 and one
    // for COM2.
    ecf->Driver().OnMsgAguarde = [&](const QString &m) {
        if (!m.isEmpty())
            mensagens << m;
    };
    ecf->SetPorta(QStringLiteral("PROCURAR"));
    ecf->Ativar();
    EXPECT_TRUE(ecf->Ativo());
    EXPECT_EQ(ecf->Porta(), "COM2");
    // COM3 is never tried because the search stops at the first port that answers.
    EXPECT_EQ(driver().Chamadas.filter("Ativar("), (QStringList{"Ativar(COM1)", "Ativar(COM2)"}));
    ASSERT_EQ(mensagens.size(), 2);
    EXPECT_EQ(mensagens[1], "Procurando por ECF: Gravador na porta: COM2  Pressione <C> para cancelar");
    // The settings the search changed are back.
    EXPECT_EQ(ecf->TimeOut(), 3);
    EXPECT_TRUE(ecf->Driver().ReTentar);
    EXPECT_TRUE(ecf->Driver().FormMsgPermitido);
    // ProcurandoPorta is true only while the search runs.
    EXPECT_FALSE(ecf->ProcurandoPorta());
}

// A wait form on screen whose stop key the operator presses while the
// search names the port given.
class FormParadoEm : public TRURoECFFormMsg
{
public:
    explicit FormParadoEm(QString porta) : m_porta(std::move(porta)) {}
    void Executa(bool, const std::function<void()> &procedimento, const std::function<void(QChar)> &aoTeclar) override
    {
        m_tecla = aoTeclar;
        procedimento();
    }
    // Reporting itself as visible makes the driver draw its messages into this form, which is how
    // Desenha gets to see the port names.
    bool Visivel() const override { return true; }
    void Desenha(const QString &m) override
    {
        // The prompt naming a port is drawn before that port is tried. Pressing here therefore
        // stops the search before COM2 is activated. The key sent is a lower-case 'c'.
        if (m.contains(QStringLiteral("porta: ") + m_porta))
            m_tecla(QLatin1Char('c'));
    }
    void Encolhe() override {}

private:
    QString m_porta;
    std::function<void(QChar)> m_tecla;
};

TEST_F(PortaTest, AStoppedSearchRestoresThePortAndLeavesTheComponentInactive)
{
    // The driver builds its wait form through this factory, so the search gets a FormParadoEm.
    ecf->Driver().CriaFormMsg = [](TRURoECFClass &) { return std::make_unique<FormParadoEm>(QStringLiteral("COM2")); };
    ecf->SetPorta(QStringLiteral("PROCURAR"));
    // A stopped search returns false and puts the port back as it was.
    EXPECT_FALSE(ecf->AcharPorta(3));
    EXPECT_EQ(ecf->Porta(), "PROCURAR");
    EXPECT_FALSE(ecf->Ativo());
    // COM2 was named but never tried: the key came first.
    EXPECT_EQ(driver().Chamadas.filter("Ativar("), (QStringList{"Ativar(COM1)"}));

    // Through Ativar: the activation goes on on the restored port and fails there.
    driver().Chamadas.clear();
    EXPECT_THROW(ecf->Ativar(), ERURoECFSemResposta);
    EXPECT_FALSE(ecf->Ativo());
    EXPECT_EQ(ecf->Porta(), "PROCURAR");
}

TEST_F(PortaTest, NoAnsweringPortEndsInactiveWithThePortRestored)
{
    // COM9 is not among the listed ports, so all three attempts fail.
    DriverGravador::PortasQueRespondem = {QStringLiteral("COM9")};
    // An empty port is restored as empty after a failed search.
    ecf->SetPorta(QString());
    EXPECT_FALSE(ecf->AcharPorta(0));
    EXPECT_EQ(ecf->Porta(), "");
    EXPECT_FALSE(ecf->Ativo());
    // Three attempts are made, one per listed port.
    EXPECT_EQ(driver().Chamadas.filter("Ativar(").size(), 3);
}

TEST_F(PortaTest, TheNonFiscalModelAndNoModelRefuseTheSearch)
{
    // Registers the recording driver for ecfNaoFiscal so that this model can be selected; TearDown
    // removes the factory again.
    kv::RegistraDriverECF(ecfNaoFiscal, [](TRURoComponent *dono) { return std::make_unique<DriverGravador>(dono); });
    ecf->SetModelo(ecfNaoFiscal);
    ecf->SetPorta(QString());
    // The empty port leads Ativar into a search, which this model refuses. The message uses the
    // driver's model string.
    EXPECT_EQ(mensagemDe([&] { ecf->Ativar(); }),
              "Modelo: Gravador não consegue efetuar busca automática de Porta\r\n"
              "Favor definir a Porta Ex: (COM1, LPT1, /dev/lp0, etc)");
    EXPECT_FALSE(ecf->Ativo());
    ecf->SetModelo(ecfNenhum);
    // With no model, both Ativar and AcharPorta refuse before looking at the port.
    EXPECT_EQ(mensagemDe([&] { ecf->Ativar(); }), "Modelo não definido");
    EXPECT_EQ(mensagemDe([&] { ecf->AcharPorta(3); }), "Modelo não definido");
}

TEST_F(PortaTest, OperatorIdentificationErrorsAreIgnoredAndTriedAgainAtTheNextCoupon)
{
    ecf->SetOperador(QStringLiteral("JOAO"));
    driver().Falhas = {QStringLiteral("IdentificaOperador")};
    ecf->SetPorta(QStringLiteral("COM2"));
    ecf->Ativar();
    EXPECT_TRUE(ecf->Ativo());
    // The failed identification leaves OperadorAlterado set, so the operator is pending.
    EXPECT_TRUE(ecf->OperadorAlterado);
    // Opening a coupon sends the operator again and then clears the flag. This is the second
    // IdentificaOperador call that is counted.
    ecf->AbreCupom();
    EXPECT_FALSE(ecf->OperadorAlterado);
    EXPECT_EQ(driver().Chamadas.filter("IdentificaOperador"),
              (QStringList{"IdentificaOperador(JOAO)", "IdentificaOperador(JOAO)"}));
}

// ---- State ----
TEST_F(ModeloTest, TheStateEventFiresOncePerChangeAndFirstFromNotInitialised)
{
    QStringList mudancas;
    // Each transition is recorded as "old->new", so the list shows both how many events fired and
    // their order.
    ecf->OnChangeEstado = [&](TRURoECFEstado a, TRURoECFEstado b) { mudancas << NomeEstadoECF(a) + "->" + NomeEstadoECF(b); };
    QStringList log;
    ecf->Driver().OnGravarLog = [&](const QString &l, bool &tratado) {
        log << l;
        tratado = true;
    };
    ativa();  // reads the state once
    // Reads that find the same state fire no event.
    ecf->Estado();
    ecf->Estado();
    driver().estado = estVenda;
    ecf->Estado();
    ecf->Estado();
    EXPECT_EQ(mudancas, (QStringList{"estNaoInicializada->estLivre", "estLivre->estVenda"}));
    // The state is logged as a line made of two spaces and the state name; the regex keeps only
    // those lines.
    EXPECT_EQ(log.filter(QRegularExpression("^  est")).last(), "  estVenda");

    // A failed reading logs estDesconhecido and propagates.
    driver().Falhas = {QStringLiteral("Estado")};
    EXPECT_THROW(ecf->Estado(), ERURoECFErro);
    EXPECT_EQ(log.last(), "  estDesconhecido");
    EXPECT_FALSE(ecf->Driver().IgnorarErroSemPapel);
}

// ---- Tags ----
TEST_F(ModeloTest, TagsAlignToTheColumnsAndDrawLinesWhenTheDriverHasNoTranslation)
{
    // Ten columns set the width used for alignment. LinhasEntreCupons 2 sets how many newlines
    // </pular_linhas> becomes.
    ecf->Driver().Colunas = 10;
    ecf->Driver().LinhasEntreCupons = 2;
    // Right alignment pads on the left: 10 - 3 = 7 spaces before "abc". Tags match in any case, as
    // <AE>...</ae> shows.
    EXPECT_EQ(ecf->DecodificarTagsFormatacao("<ad>abc</ad>"), "       abc");
    EXPECT_EQ(ecf->DecodificarTagsFormatacao("<AE>abc</ae>"), "abc       ");
    // Centring splits the 7 spare columns as 3 on the left and 4 on the right. Text longer than
    // the columns is cut to 10.
    EXPECT_EQ(ecf->DecodificarTagsFormatacao("<ce>abc</ce>"), "   abc    ");
    EXPECT_EQ(ecf->DecodificarTagsFormatacao("<ce>abcdefghijklm</ce>"), "abcdefghij");
    EXPECT_EQ(ecf->DecodificarTagsFormatacao("</linha_simples>|</linha_dupla>|</pular_linhas>"),
              "----------|==========|\n\n");
    // A tag the driver cannot translate, such as <n>, is removed. An unknown tag like <xyz> is
    // kept as text.
    EXPECT_EQ(ecf->DecodificarTagsFormatacao("<n>negrito</n> <xyz>"), "negrito <xyz>");
    ecf->Driver().IgnorarTagsFormatacao = true;
    // Even with IgnorarTagsFormatacao set, alignment and line tags still expand to spaces and
    // dashes.
    EXPECT_EQ(ecf->DecodificarTagsFormatacao("<ce>abc</ce></linha_simples>"), "   abc    ----------");
}

// ---- Memo widget link ----
TEST_F(ModeloTest, TheMemoLinkClearsOnlyWhenItsOwnWidgetGoes)
{
    auto memo = std::make_unique<QPlainTextEdit>();
    auto outro = std::make_unique<QPlainTextEdit>();
    ecf->SetMemoBobina(memo.get());
    outro.reset();
    EXPECT_EQ(ecf->MemoBobina(), memo.get());
    memo.reset();
    EXPECT_EQ(ecf->MemoBobina(), nullptr);
}

} // namespace

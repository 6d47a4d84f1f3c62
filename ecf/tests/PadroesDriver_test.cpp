// The defaults of the driver base that compose behaviour: tax-rate texts,
// description lookups, non-taxed sums, the coupon-opening check, state
// correction, report copies, composed non-fiscal receipts, daily memory
// files, readings parsed for dates and counters, line-by-line printing,
// code pages and tags.
#include "ecf/tests/ApoioECF.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>

namespace {

using kv::test::ComponenteTeste;
using kv::test::RelogioTeste;

// Same exact-decimal helper as elsewhere: Latin-1 text to kv::Decimal.
kv::Decimal dec(const char *texto)
{
    return kv::Decimal::fromString(QString::fromLatin1(texto));
}

// A driver whose tables and printer operations the test sets.
class DriverTabelas : public kv::test::DriverTeste
{
public:
    using DriverTeste::DriverTeste;

    // Rate rows as plain C strings, converted to TRURoECFAliquota in CarregaAliquotas.
    struct Aliq {
        const char *indice;
        const char *valor;
        char tipo;
        const char *total;
    };
    std::vector<Aliq> aliquotas;
    std::vector<std::pair<QString, QString>> formas;       // index, description
    std::vector<std::pair<QString, QString>> comprovantes;  // index, description
    // Left empty, the base's fixed totalizer list stands; once filled, it replaces that list.
    std::vector<std::pair<QString, kv::Decimal>> totalizadores;  // replaces the fixed list when set
    TRURoECFEstado estado = estLivre;
    // After a successful operation, faz sets the state mapped to its name.
    std::map<QString, TRURoECFEstado> estadoApos;  // the state an operation leaves
    // Each entry makes one call fail. faz removes one occurrence per failure, so listing a name
    // twice fails its first two calls.
    QStringList falhas;                             // operations that raise
    QStringList chamadas;
    QStringList leituraX;
    QStringList leituraMF;
    QString serie;

    // Calls the base loader first, then appends one rate per entry in vector order, so list
    // positions follow the vector.
    void CarregaAliquotas() override
    {
        TRURoECFClass::CarregaAliquotas();
        for (const Aliq &a : aliquotas) {
            auto *r = new TRURoECFAliquota;
            r->Indice = QString::fromLatin1(a.indice);
            r->Aliquota = dec(a.valor);
            r->SetTipo(QLatin1Char(a.tipo));
            r->Total = dec(a.total);
            fpAliquotas->Add(r);
        }
    }
    void CarregaFormasPagamento() override
    {
        TRURoECFClass::CarregaFormasPagamento();
        for (const auto &[indice, descricao] : formas) {
            auto *f = new TRURoECFFormaPagamento;
            f->Indice = indice;
            f->Descricao = descricao;
            fpFormasPagamento->Add(f);
        }
    }
    // Logs the call so a test can see that PreparaTabelas loads the receipts. Each receipt totals
    // 10, so the two from SetUp give TotalNaoFiscal 20.
    void CarregaComprovantesNaoFiscais() override
    {
        chamadas << QStringLiteral("CarregaComprovantesNaoFiscais");
        TRURoECFClass::CarregaComprovantesNaoFiscais();
        for (const auto &[indice, descricao] : comprovantes) {
            auto *c = new TRURoECFComprovanteNaoFiscal;
            c->Indice = indice;
            c->Descricao = descricao;
            c->Total = kv::Decimal(10);
            fpComprovantesNaoFiscais->Add(c);
        }
    }
    // Empty, so the totals of 10 set while loading are not replaced.
    void LerTotaisComprovanteNaoFiscal() override {}
    void CarregaTotalizadoresNaoTributados() override
    {
        TRURoECFClass::CarregaTotalizadoresNaoTributados();
        if (totalizadores.empty())
            return;
        // Clear first, so only the test's totalizers remain, in the given order.
        fpTotalizadoresNaoTributados->Clear();
        for (const auto &[indice, total] : totalizadores) {
            TRURoECFTotalizadorNaoTributado *t = fpTotalizadoresNaoTributados->New();
            t->Indice = indice;
            t->Total = total;
        }
    }
    TRURoECFEstado Estado() override { return estado; }
    QString NumSerie() override { return serie; }
    QString NumCRZ() override { return QStringLiteral("0042"); }
    // Read back as the total of F1 once LerTotaisTotalizadoresNaoTributados runs; likewise 3 below
    // for IS1.
    kv::Decimal TotalSubstituicaoTributaria() override { return kv::Decimal(12); }
    kv::Decimal TotalIsencaoISSQN() override { return kv::Decimal(3); }

    void FechaRelatorio() override { faz(QStringLiteral("FechaRelatorio")); }
    void ReducaoZ(const QDateTime &) override { faz(QStringLiteral("ReducaoZ")); }
    void CancelaCupom(int coo) override { faz(QStringLiteral("CancelaCupom(%1)").arg(coo)); }
    void LeituraX() override { faz(QStringLiteral("LeituraX")); }
    void FechaCupom(const QString &, int) override { faz(QStringLiteral("FechaCupom")); }
    void LinhaRelatorioGerencial(const QString &linha, int bmp) override
    {
        // Logs the text's length and the bitmap index, then the raw text, so the line feeds stay
        // countable.
        chamadas << QStringLiteral("LinhaRelatorioGerencial(%1,%2)").arg(linha.size()).arg(bmp) + linha;
    }
    void LeituraXSerial(QStringList &linhas) override { linhas = leituraX; }
    void LeituraMemoriaFiscalSerial(int inicial, int final_, QStringList &linhas, bool simplificada) override
    {
        chamadas << QStringLiteral("LeituraMemoriaFiscalSerial(%1,%2,%3)").arg(inicial).arg(final_).arg(simplificada);
        linhas = leituraMF;
    }
    void ArquivoMFD_DLL(const QDateTime &di, const QDateTime &df, const QString &arquivo,
                        const TRURoECFTiposDocumento &docs, int finalidade) override
    {
        chamadas << QStringLiteral("ArquivoMFD_DLL(%1,%2,%3,%4,%5)")
                        .arg(di.toString(QStringLiteral("dd/MM/yyyy")), df.toString(QStringLiteral("dd/MM/yyyy")), arquivo)
                        .arg(docs == TRURoECFTiposDocumento{kTipoDocumentoTodos})
                        .arg(finalidade);
    }

private:
    // Logs before any failure, so a failed operation still appears in chamadas. The name is the
    // part before '(': "CancelaCupom(0)" becomes "CancelaCupom".
    void faz(const QString &operacao)
    {
        chamadas << operacao;
        const QString nome = operacao.section(u'(', 0, 0);
        if (falhas.contains(nome)) {
            falhas.removeOne(nome);
            throw ERURoECFErro(nome + QStringLiteral(" falhou"));
        }
        // Reached only when no failure was thrown, so a failing operation never changes the state.
        if (estadoApos.count(nome))
            estado = estadoApos[nome];
    }
};

class PadroesDriverTest : public ::testing::Test
{
protected:
    ComponenteTeste componente;
    // Held in an optional so each test builds a fresh driver bound to this fixture's component.
    std::optional<DriverTabelas> ecf;
    RelogioTeste relogio;

    void SetUp() override
    {
        ecf.emplace(&componente);
        componente.driver = &*ecf;
        // Tests measure pauses against relogio.agora, so waits advance the test clock.
        relogio.liga(*ecf, componente.Falso());
        ecf->fpModeloStr = QStringLiteral("Teste");
        // 18 appears twice, as T ("01") and S ("02"). 18.5 and 7 are T, and 5 is S.
        ecf->aliquotas = {{"01", "18", 'T', "0"}, {"02", "18", 'S', "0"}, {"03", "18.5", 'T', "0"},
                          {"04", "7", 'T', "0"},  {"05", "5", 'S', "0"}};
        // "DINHEIRO" and "Dinheiro" differ only in case, and "Cartão Crédito   " ends in blanks;
        // the description lookups rely on both.
        ecf->formas = {{"01", "DINHEIRO"}, {"02", "Cartão Crédito   "}, {"03", "Dinheiro"}};
        ecf->comprovantes = {{"05", "SANGRIA"}, {"06", "Suprimento"}};
    }
};

TEST_F(PadroesDriverTest, RateTextsResolveToThePrintersIndexOrTotalizer)
{
    struct Caso {
        const char *texto;
        bool mfd;
        const char *indice;  // null: a totalizer or an index not found, no rate answered
        const char *reescrito;
        const char *erro;
    } casos[] = {
        {"18", false, "01", "01", nullptr},
        {"18T", false, "01", "01", nullptr},
        {"18S", false, "02", "02", nullptr},
        {"18,5", false, "03", "03", nullptr},
        {"18.5", false, "03", "03", nullptr},
        {"18,50T", false, "03", "03", nullptr},
        {"7", false, "04", "04", nullptr},
        {"1.018,5", false, nullptr, nullptr, "Aliquota não encontrada: 1.018,5"},
        {"12", false, nullptr, nullptr, "Aliquota não encontrada: 12"},
        {"5T", false, nullptr, nullptr, "Aliquota não encontrada: 5T"},
        {"dezoito", false, nullptr, nullptr, "Aliquota inválida: dezoito"},
        {"T03", false, "03", "03", nullptr},
        {"S02", false, "02", "02", nullptr},
        {"T09", false, nullptr, "T09", nullptr},
        {"F", false, nullptr, "F1", nullptr},
        {"FX", false, nullptr, "F1", nullptr},
        {"I", false, nullptr, "I1", nullptr},
        {"N1", false, nullptr, "N1", nullptr},
        {"F2", false, nullptr, nullptr, "Aliquota inválida: F2"},
        {"F7", false, nullptr, nullptr, "Aliquota inválida: F3"},
        {"FS", true, nullptr, "FS1", nullptr},
        {"FS", false, nullptr, nullptr, "Aliquota inválida: FS1"},
        {"SF", true, nullptr, "FS1", nullptr},
        {"SF", false, nullptr, nullptr, "Aliquota inválida: FS1"},
        {"SI", true, nullptr, "IS1", nullptr},
        {"SN2", true, nullptr, nullptr, "Aliquota inválida: NS2"},
    };
    // The MFD flag is set per case and the totalizers reloaded, because FS1, IS1 and NS1 exist
    // only on an MFD printer. AchaICMSAliquota rewrites the text it is given into the index or
    // totalizer name.
    for (const Caso &c : casos) {
        ecf->MFD = c.mfd;
        ecf->CarregaTotalizadoresNaoTributados();
        QString texto = QString::fromUtf8(c.texto);
        try {
            // For example, "18" finds the first 18% rate, the T "01", while "5T" fails because the
            // only 5% rate is S. "T09" is kept as written with no rate, and "SF" is rewritten to
            // "FS1".
            TRURoECFAliquota *a = ecf->AchaICMSAliquota(texto);
            EXPECT_EQ(c.erro, nullptr) << c.texto << " answered " << texto.toStdString();
            EXPECT_EQ(a ? a->Indice : QString(), QString::fromLatin1(c.indice)) << c.texto;
            EXPECT_EQ(texto, QString::fromLatin1(c.reescrito)) << c.texto;
        } catch (const ERURoECFCMDInvalido &e) {
            // A case that expects success and throws instead fails here, because its message is
            // compared with "".
            EXPECT_EQ(e.message(), QString::fromUtf8(c.erro ? c.erro : "")) << c.texto;
        }
    }
    // By value and kind: an unknown kind matches either, the rate is taken to two decimals.
    EXPECT_EQ(ecf->AchaICMSAliquota(u'X', kv::Decimal(18))->Indice, QStringLiteral("01"));
    // 18.004 is taken as 18.00 and matches the S rate "02".
    EXPECT_EQ(ecf->AchaICMSAliquota(u'S', dec("18.004"))->Indice, QStringLiteral("02"));
    // The only 7% rate is T, so an S search finds nothing.
    EXPECT_EQ(ecf->AchaICMSAliquota(u'S', dec("7")), nullptr);
    // Returns the list's own object, not a copy.
    EXPECT_EQ(ecf->AchaICMSIndice(QStringLiteral("03")), ecf->GetAliquotas()->Objects(2));
}

TEST_F(PadroesDriverTest, DescriptionsAreFoundByPrefixExactlyWithoutCaseAndWithoutAccents)
{
    struct Caso {
        const char *descricao;
        bool exata;
        bool semCaso;
        bool semAcento;
        const char *indice;  // null: none
    } casos[] = {
        {"DIN", false, false, false, "01"},   {"DIN", true, false, false, nullptr},
        {"Dinheiro", true, false, false, "03"}, {"dinheiro", true, true, false, "01"},
        {"CARTAO", false, true, true, "02"},  {"CARTAO", false, true, false, nullptr},
        {"Cartão Crédito", true, false, false, "02"}, {"cartao credito  ", true, true, true, "02"},
        {"Cartão Crédito Extra", false, false, false, nullptr},
    };
    // The flags select whole-text matching, case-blind matching and accent-blind matching; without
    // exata a prefix is enough. Trailing blanks on either side do not stop an exact match.
    for (const Caso &c : casos) {
        TRURoECFFormaPagamento *f = ecf->AchaFPGDescricao(QString::fromUtf8(c.descricao), c.exata, c.semCaso, c.semAcento);
        EXPECT_EQ(f ? f->Indice : QString(), QString::fromLatin1(c.indice))
            << c.descricao << " exata " << c.exata << " semCaso " << c.semCaso << " semAcento " << c.semAcento;
    }
    // Matching is case-blind only when asked: "supri" matches "Suprimento" only with semCaso.
    EXPECT_EQ(ecf->AchaCNFDescricao(QStringLiteral("supri"), false, true)->Indice, QStringLiteral("06"));
    EXPECT_EQ(ecf->AchaCNFDescricao(QStringLiteral("supri"), false, false), nullptr);
    EXPECT_EQ(ecf->AchaFPGIndice(QStringLiteral("02"))->Indice, QStringLiteral("02"));
    // The index must match exactly: "5" does not find "05".
    EXPECT_EQ(ecf->AchaCNFIndice(QStringLiteral("5")), nullptr);
    // No managerial reports are loaded, so nothing is found.
    EXPECT_EQ(ecf->AchaRGDescricao(QStringLiteral("X"), false, true), nullptr);
}

TEST_F(PadroesDriverTest, NonTaxedTotalizersAreFixedReadAndSummedByPrefix)
{
    ecf->CarregaTotalizadoresNaoTributados();
    // A non-MFD printer has three fixed totalizers, and an MFD printer six.
    EXPECT_EQ(ecf->GetTotalizadoresNaoTributados()->Count(), 3);
    ecf->MFD = true;
    ecf->CarregaTotalizadoresNaoTributados();
    TRURoECFTotalizadoresNaoTributados *lista = ecf->GetTotalizadoresNaoTributados();
    ASSERT_EQ(lista->Count(), 6);
    EXPECT_EQ(lista->Objects(3)->Indice, QStringLiteral("FS1"));
    // The kind follows the index: FS1 is S, and the first one is T.
    EXPECT_EQ(lista->Objects(3)->Tipo(), u'S');
    EXPECT_EQ(lista->Objects(0)->Tipo(), u'T');
    ecf->LerTotaisTotalizadoresNaoTributados();
    // Index lookup ignores case: "f1" finds F1.
    EXPECT_EQ(ecf->AchaTotalizadorNaoTributadoIndice(QStringLiteral("f1"))->Total, kv::Decimal(12));
    EXPECT_EQ(ecf->AchaTotalizadorNaoTributadoIndice(QStringLiteral("IS1"))->Total, kv::Decimal(3));

    ecf->totalizadores = {{"F1", dec("10")}, {"F2", dec("5.005")}, {"FS1", dec("7")}, {"F0", dec("3")}, {"I1", dec("2")}};
    ecf->CarregaTotalizadoresNaoTributados();
    // The expected 15.00 covers only F1 and F2 (10 + 5.005). FS1 and F0 stay out of the "f" sum.
    EXPECT_EQ(ecf->SomaTotalizadoresNaoTributados(QStringLiteral("f")), dec("15.00"));  // 15.005, half to even
    EXPECT_EQ(ecf->SomaTotalizadoresNaoTributados(QStringLiteral("FS")), dec("7"));
    EXPECT_EQ(ecf->SomaTotalizadoresNaoTributados(QStringLiteral("I")), dec("2"));
    // No totalizer starts with N, so the sum is zero.
    EXPECT_EQ(ecf->SomaTotalizadoresNaoTributados(QStringLiteral("N")), kv::Decimal());
}

TEST_F(PadroesDriverTest, ACouponOpensOnlyOnAFreePrinterAndEachStateSaysWhy)
{
    const std::pair<TRURoECFEstado, QString> casos[] = {
        {estLivre, QString()},
        {estNaoInicializada, "Impressora nao foi Inicializada (Ativo = false)"},
        {estVenda, "Cupom Fiscal aberto"},
        {estBloqueada, "Reduçao Z de hoje já emitida, ECF bloqueado até as 00:00"},
        {estRequerZ, "Redução Z de dia anterior não emitida.\n Imprima uma Redução Z para poder vender"},
        {estRequerX, "A impressora Teste requer Leitura X todo inicio de dia.\n Imprima uma Leitura X para poder vender"},
        {estPagamento, "Estado da impressora Teste  é \r\n estPagamento (não é Livre) "},
        {estRelatorio, "Estado da impressora Teste  é \r\n estRelatorio (não é Livre) "},
        {estDesconhecido, "Estado da impressora Teste  é \r\n estDesconhecido (não é Livre) "},
        {estNaoFiscal, "Estado da impressora Teste  é \r\n estNaoFiscal (não é Livre) "},
    };
    // estLivre answers true. Every other state throws its own message, several of which name the
    // model "Teste" set in SetUp.
    for (const auto &[estado, mensagem] : casos) {
        ecf->estado = estado;
        try {
            EXPECT_TRUE(ecf->TestaPodeAbrirCupom());
            EXPECT_TRUE(mensagem.isEmpty()) << NomeEstadoECF(estado).toStdString();
        } catch (const ERURoECFCMDInvalido &e) {
            EXPECT_EQ(e.message(), mensagem);
        }
    }
}

TEST_F(PadroesDriverTest, StateCorrectionClosesWhatIsOpenAndReducesOnlyWhenAsked)
{
    struct Caso {
        TRURoECFEstado estado;
        bool reducaoZ;
        QStringList falhas;
        std::map<QString, TRURoECFEstado> estadoApos;
        QStringList chamadas;
    } casos[] = {
        // Blocked and no reduction asked: only the closing attempts, whose errors are ignored.
        {estRequerZ, false, {"FechaCupom", "CancelaCupom"}, {}, {"FechaCupom", "CancelaCupom(0)", "FechaRelatorio"}},
        {estRequerZ, true, {"ReducaoZ"}, {{"ReducaoZ", estLivre}}, {"ReducaoZ", "CancelaCupom(0)", "ReducaoZ"}},
        {estRequerZ, true, {"ReducaoZ", "ReducaoZ"}, {}, {"ReducaoZ", "CancelaCupom(0)", "ReducaoZ", "FechaCupom", "CancelaCupom(0)", "FechaRelatorio"}},
        {estVenda, false, {}, {{"CancelaCupom", estLivre}}, {"CancelaCupom(0)"}},
        {estPagamento, false, {}, {{"CancelaCupom", estLivre}}, {"CancelaCupom(0)"}},
        {estRelatorio, false, {}, {{"FechaRelatorio", estLivre}}, {"FechaRelatorio"}},
        {estRequerX, false, {}, {{"LeituraX", estLivre}}, {"LeituraX"}},
        {estNaoFiscal, false, {}, {{"CancelaCupom", estLivre}}, {"CancelaCupom(0)"}},
        {estLivre, true, {}, {}, {}},
    };
    // Each case replays a state with its failures and resulting states. The log shows the order of
    // attempts; in every case the failures are caught inside CorrigeEstadoErro and none reaches
    // the test.
    for (const Caso &c : casos) {
        ecf->estado = c.estado;
        ecf->falhas = c.falhas;
        ecf->estadoApos = c.estadoApos;
        ecf->chamadas.clear();
        // For example, with two failed reductions the printer gets Z, a cancel, Z again, then the
        // closing attempts FechaCupom, CancelaCupom(0) and FechaRelatorio.
        ecf->CorrigeEstadoErro(c.reducaoZ);
        EXPECT_EQ(ecf->chamadas, c.chamadas) << NomeEstadoECF(c.estado).toStdString() << " " << c.reducaoZ;
    }
    ecf->estado = estBloqueada;
    ecf->chamadas.clear();
    try {
        // A blocked printer throws at once, with no operation attempted, as the empty log
        // confirms.
        ecf->CorrigeEstadoErro(true);
        ADD_FAILURE() << "a blocked printer was corrected";
    } catch (const ERURoECFCMDInvalido &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Reduçao Z de hoje já emitida, ECF bloqueado até as 00:00"));
    }
    EXPECT_TRUE(ecf->chamadas.isEmpty());
}

TEST_F(PadroesDriverTest, ReportCopiesGoThroughTheComponentWithPausesBetweenThem)
{
    QStringList avisos;
    // Keeps only non-empty messages that differ from the previous one, so repeated countdown
    // updates count once.
    ecf->OnMsgAguarde = [&](const QString &m) {
        if (!m.isEmpty() && (avisos.isEmpty() || avisos.last() != m))
            avisos << m;
    };
    const QStringList linhas{QStringLiteral("linha 1"), QStringLiteral("linha 2")};
    const QDateTime inicio = relogio.agora;
    // Two copies. Each copy sends both lines as one report line joined with CRLF; a line feed and
    // a cut come between the copies, and a single FechaRelatorio ends the document.
    ecf->RelatorioGerencial(linhas, 2, 9);
    EXPECT_EQ(componente.Chamadas, QStringList({"LinhaRelatorioGerencial(linha 1\r\nlinha 2\r\n,0)", "PulaLinhas(0)",
                                                "CortaPapel(0)", "LinhaRelatorioGerencial(linha 1\r\nlinha 2\r\n,0)",
                                                "FechaRelatorio"}));
    EXPECT_GE(inicio.msecsTo(relogio.agora), 5000);  // the pause between the copies
    EXPECT_EQ(avisos.first(), QStringLiteral("Imprimindo Relatório Gerencial  1ª Via "));
    EXPECT_TRUE(avisos.contains(QStringLiteral("Destaque a 1ª via, <ENTER> proxima, 5 seg.")));
    EXPECT_TRUE(avisos.contains(QStringLiteral("Imprimindo Relatório Gerencial  2ª Via ")));
    EXPECT_EQ(avisos.last(), QStringLiteral("Fechando Relatório Gerencial"));

    componente.Chamadas.clear();
    // With zero copies only the closing reaches the component.
    ecf->CupomVinculado(linhas, 0);  // no copy, but the document is closed
    EXPECT_EQ(componente.Chamadas, QStringList{"FechaRelatorio"});

    // Printed in one go inside the wait form, without retries, settings restored.
    componente.Chamadas.clear();
    bool reTentarDentro = true;
    bool formPermitidoDentro = true;
    // This form runs the printing procedure at once, without a window, and records ReTentar and
    // FormMsgPermitido while inside it.
    ecf->CriaFormMsg = [&](TRURoECFClass &) {
        struct Forma : TRURoECFFormMsg {
            std::function<void()> antes;
            void Executa(bool, const std::function<void()> &p, const std::function<void(QChar)> &) override
            {
                antes();
                p();
            }
            bool Visivel() const override { return false; }
            void Desenha(const QString &) override {}
            void Encolhe() override {}
        };
        auto f = std::make_unique<Forma>();
        f->antes = [&] {
            reTentarDentro = ecf->ReTentar;
            formPermitidoDentro = ecf->FormMsgPermitido;
        };
        return f;
    };
    // Opens the linked coupon with its COO, payment form, receipt index and value, sends the
    // lines, then closes.
    ecf->CupomVinculadoFormMsg(QStringLiteral("123"), QStringLiteral("02"), QStringLiteral("05"), dec("10.5"), linhas, 1);
    EXPECT_EQ(componente.Chamadas, QStringList({"AbreCupomVinculado(123,02,05,10.5)",
                                                "LinhaCupomVinculado(linha 1\r\nlinha 2\r\n)", "FechaRelatorio"}));
    // Retries and the message form are off during the printing and back on afterwards.
    EXPECT_FALSE(reTentarDentro);
    EXPECT_FALSE(formPermitidoDentro);
    EXPECT_TRUE(ecf->ReTentar);
    EXPECT_TRUE(ecf->FormMsgPermitido);

    // A failure propagates and leaves the document open.
    componente.Falhas = QStringList{"FechaRelatorio"};
    EXPECT_THROW(ecf->CupomVinculado(linhas, 1), ERURoECFErro);
}

TEST_F(PadroesDriverTest, WithdrawalAndSupplyComposeACompleteNonFiscalReceipt)
{
    // The receipt index comes from "sangria" (05) and the payment form from "dinheiro" (01); the
    // note and the bitmap index 2 go to FechaNaoFiscal.
    ecf->Sangria(dec("50"), QStringLiteral("obs"), QStringLiteral("sangria"), QStringLiteral("dinheiro"), 2);
    EXPECT_EQ(componente.Chamadas,
              QStringList({"AbreNaoFiscal(,,)", "RegistraItemNaoFiscal(05,50,)", "SubtotalizaNaoFiscal(0,)",
                           "EfetuaPagamentoNaoFiscal(01,50,,0)", "FechaNaoFiscal(obs,2)"}));
    try {
        // "CARTAO" finds no form here, although the accent-blind search above matched it, so this
        // lookup does not ignore accents.
        ecf->Suprimento(dec("5"), QString(), QStringLiteral("Suprimento"), QStringLiteral("CARTAO"), 0);
        ADD_FAILURE() << "an unknown payment form was taken";
    } catch (const ERURoECFErro &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Não existe nenhuma Forma de Pagamento cadastrada como: \"CARTAO\" "));
    }
    // A failing step cancels the receipt, whose own error is ignored; the first error reaches the caller.
    componente.Chamadas.clear();
    // The item fails, the receipt is cancelled, and the cancel fails too.
    componente.Falhas = QStringList{"RegistraItemNaoFiscal", "CancelaNaoFiscal"};
    try {
        ecf->NaoFiscalCompleto(QStringLiteral("06"), dec("5"), QStringLiteral("01"), QString(), 0);
        ADD_FAILURE() << "a failed receipt passed";
    } catch (const ERURoECFErro &e) {
        EXPECT_EQ(e.message(), QStringLiteral("RegistraItemNaoFiscal falhou"));
    }
    // The cancellation is still attempted last.
    EXPECT_EQ(componente.Chamadas.last(), QStringLiteral("CancelaNaoFiscal"));

    // A driver's own withdrawal serves the supply too.
    struct ComSangria : DriverTabelas {
        using DriverTabelas::DriverTabelas;
        QStringList sangrias;
        void Sangria(const kv::Decimal &v, const QString &, const QString &cnf, const QString &, int) override
        {
            sangrias << cnf + u':' + v.toString();
        }
    } proprio(&componente);
    // Suprimento calls the driver's Sangria override with its own receipt description and value.
    proprio.Suprimento(dec("7"), QString(), QStringLiteral("SUPRIMENTO"), QStringLiteral("DINHEIRO"), 0);
    EXPECT_EQ(proprio.sangrias, QStringList{"SUPRIMENTO:7"});
}

TEST_F(PadroesDriverTest, LineFeedsAndTheCutGoAsOneReportLine)
{
    ecf->PulaLinhas(0);
    ecf->PulaLinhas(2);
    ecf->CortaPapel(true);
    // Each call goes as one report line of line feeds: 7 for PulaLinhas(0), 2 for PulaLinhas(2)
    // and 3 for the cut.
    EXPECT_EQ(ecf->chamadas, QStringList({"LinhaRelatorioGerencial(7,0)\n\n\n\n\n\n\n", "LinhaRelatorioGerencial(2,0)\n\n",
                                          "LinhaRelatorioGerencial(3,0)\n\n\n"}));
}

TEST_F(PadroesDriverTest, DailyMemoryFilesFollowTheFileNameRuleOnePerDay)
{
    ecf->RFDID = QStringLiteral("BE");
    const QDateTime dia(QDate(2026, 12, 30), QTime(15, 0));
    // Like NomeArquivoMFD: prefix, '1', the serial's last five digits, then day 31 → V, month 12 →
    // C, year 26 → Q.
    EXPECT_EQ(ecf->NomeArquivoMFDDiario(QStringLiteral(" AB1234567 "), QDate(2026, 12, 31)), QStringLiteral("BE134567.VCQ"));
    // A short serial is zero-padded to five digits; day 5, month 1 and year 9 stay digits.
    EXPECT_EQ(ecf->NomeArquivoMFDDiario(QStringLiteral("12"), QDate(2009, 1, 5)), QStringLiteral("BE100012.519"));
    ecf->RFDID = QStringLiteral("ABCD");
    EXPECT_EQ(ecf->NomeArquivoMFDDiario(QStringLiteral("99999"), QDate(2045, 9, 10)), QStringLiteral("ABC99999.A9Z"));
    ecf->RFDID = QStringLiteral("BE");

    ecf->serie = QStringLiteral("BE0512345");
    // One file per day from start to end inclusive, each with a one-day range, every document type
    // (1) and purpose 6. The year changes into 2027, which gives R.
    ecf->ArquivosMFDDiarios(QStringLiteral("/tmp/mfd"), QString(), dia, dia.addDays(2));
    EXPECT_EQ(ecf->chamadas, QStringList({"ArquivoMFD_DLL(30/12/2026,30/12/2026,/tmp/mfd/BE112345.UCQ,1,6)",
                                          "ArquivoMFD_DLL(31/12/2026,31/12/2026,/tmp/mfd/BE112345.VCQ,1,6)",
                                          "ArquivoMFD_DLL(01/01/2027,01/01/2027,/tmp/mfd/BE112345.11R,1,6)"}));
    ecf->chamadas.clear();
    // An explicit serial replaces NumSerie, and the trailing slash is not doubled. An end before
    // the start still yields the first day.
    ecf->ArquivosMFDDiarios(QStringLiteral("/tmp/mfd/"), QStringLiteral("X9"), dia, dia.addDays(-3));
    EXPECT_EQ(ecf->chamadas, QStringList{"ArquivoMFD_DLL(30/12/2026,30/12/2026,/tmp/mfd/BE1000X9.UCQ,1,6)"});
}

TEST_F(PadroesDriverTest, ReadingsGiveTheBasicSoftwareTimeAndTheReductionsLeft)
{
    struct Caso {
        QStringList linhas;
        QDateTime esperado;
    } casos[] = {
        {{"CABECALHO", "SOFTWARE BÁSICO:", "", "01.00.01   10/05/2010 08:00:00", "   ",
          "01.00.02   15/03/2012 12:34:56", "TOTAL"},
         QDateTime(QDate(2012, 3, 15), QTime(12, 34, 56))},
        {{"SEM ESSA LINHA", "01.00.01   10/05/2010 08:00:00"}, QDateTime()},
        {{"SOFTWARE BÁSICO:", "VERSAO 1", "01.00.01   10/05/2010 08:00:00"}, QDateTime()},
    };
    // Dated lines after the "SOFTWARE BÁSICO:" heading give the latest one, with blank lines
    // skipped. No heading, or a heading followed first by an undated line, gives an invalid time.
    for (const Caso &c : casos) {
        ecf->leituraMF = c.linhas;
        EXPECT_EQ(ecf->DataHoraSB(), c.esperado) << c.linhas.join(u'|').toStdString();
    }
    // The fiscal memory is read for the current CRZ, 42 to 42, not simplified.
    EXPECT_EQ(ecf->chamadas.first(), QStringLiteral("LeituraMemoriaFiscalSerial(42,42,0)"));

    ecf->leituraX = {QStringLiteral("Reduções restantes:").leftJustified(29) + QStringLiteral(" 1.234 (aprox.)"),
                     QStringLiteral("OUTRA LINHA")};
    // The thousands point is dropped and the trailing note ignored: "1.234 (aprox.)" becomes
    // "1234".
    EXPECT_EQ(ecf->NumReducoesZRestantes(), QStringLiteral("1234"));
    ecf->leituraX = {QStringLiteral("NADA")};
    // Without that line, the answer is empty.
    EXPECT_EQ(ecf->NumReducoesZRestantes(), QString());
}

TEST_F(PadroesDriverTest, FreeTextIsPrintedOneLineACommandWithoutSplittingATag)
{
    ecf->Ativar();
    ecf->Colunas = 10;
    const QStringList esperadas{"abcdefghij", "klmno     ", "abcdefg   ", "<ean13>123", "          "};
    for (const QString &l : esperadas)
        componente.Falso()->Responde(QByteArray("\x02") + "P" + l.toLatin1() + "\x03", {"\x03"});
    const QDateTime inicio = relogio.agora;
    // The text is cut into 10-column lines padded with blanks. "<ean13>123" starts a line of its
    // own, so the tag is not split.
    ecf->ImprimirLinhaALinha(QStringLiteral("abcdefghijklmno\r\nabcdefg<ean13>123"), QStringLiteral("P"));
    // Empty text still sends one blank line of ten spaces.
    ecf->ImprimirLinhaALinha(QString(), QStringLiteral("P"));
    QByteArray enviado;
    for (const QString &l : esperadas)
        enviado += QByteArray("\x02") + "P" + l.toLatin1() + "\x03";
    EXPECT_EQ(componente.Falso()->Enviado, enviado);
    // Five lines were sent, and at least 100 ms pass after each one.
    EXPECT_GE(inicio.msecsTo(relogio.agora), 5 * 100);  // the pause after each line of a non-thermal printer
}

TEST_F(PadroesDriverTest, CodePagesTagsAndTablesPreparedThroughTheComponent)
{
    // With no code page, accented letters lose their accents and symbols map to ASCII look-alikes.
    // ª, \x01 and the tab each become a space, while backspace, CR and LF pass through.
    EXPECT_EQ(ecf->CodificarPaginaDeCodigo(QStringLiteral("ÀÉÎÕÜ çñ ×÷ Øø ß Þþ ÿ ª\x01\tx\b\r\n")),
              QStringLiteral("AEIOU cn x/ 00 B bb y    x\b\r\n"));
    // With no code page, decoding leaves the text as it is.
    EXPECT_EQ(ecf->DecodificarPaginaDeCodigo(QStringLiteral("Ação")), QStringLiteral("Ação"));
    ecf->PaginaDeCodigo = 850;
    const QString codificado = ecf->CodificarPaginaDeCodigo(QStringLiteral("Ação"));
    EXPECT_EQ(codificado.toLatin1(), QByteArray("A\x87\xC6o"));
    // A control character in the data never reaches the printer as a command.
    EXPECT_EQ(ecf->CodificarPaginaDeCodigo(QStringLiteral("PÃO\x1B" "d\x7F\r\n")).toLatin1(), QByteArray("P\xC7O d \r\n"));
    // Decoding code page 850 restores the original text.
    EXPECT_EQ(ecf->DecodificarPaginaDeCodigo(codificado), QStringLiteral("Ação"));

    struct ComTags : DriverTabelas {
        using DriverTabelas::DriverTabelas;
        // Wraps each tag in brackets so the test can see where TraduzirTagBloco places the opening
        // and closing tags.
        QString TraduzirTag(const QString &tag) override { return u'[' + tag + u']'; }
    } tags(&componente);
    // The tag is lowercased and its closing tag is built from it around the content.
    EXPECT_EQ(tags.TraduzirTagBloco(QStringLiteral("<CE>"), QStringLiteral("x")), QStringLiteral("[<ce>]x[</ce>]"));
    // EhTagBarras answers false for this upper-case <EAN13> block and true for <qrcode>.
    EXPECT_FALSE(tags.EhTagBarras(QStringLiteral("<EAN13>1</EAN13>")));
    EXPECT_TRUE(tags.EhTagBarras(QStringLiteral("<qrcode>x</qrcode>")));

    componente.Falhas = QStringList{"FechaRelatorio"};
    ecf->chamadas.clear();
    // PreparaTabelas loads the receipts and payment forms, and the failed closing does not stop
    // it.
    ecf->PreparaTabelas();  // the failed closing does not stop the loading
    EXPECT_EQ(ecf->chamadas, QStringList{"CarregaComprovantesNaoFiscais"});
    EXPECT_EQ(ecf->GetFormasPagamento()->Count(), 3);
    // Two receipts of 10 each make 20.
    EXPECT_EQ(ecf->TotalNaoFiscal(), kv::Decimal(20));
    EXPECT_FALSE(ecf->PermiteISSQN());
}

} // namespace

// The EscECF driver's operations against the in-memory printer: activation,
// the state by maker, the parameters each operation sends, report text in
// pieces, the payment sequence of a linked coupon, the reduction Z and its
// repetitions, and the bookkeeping file across a restart.
#include "ecf/escecf/tests/ApoioEscECF.h"

#include "platform/ui/ModalScript.h"

#include <QFile>
#include <QMessageBox>
#include <QRegularExpression>

using namespace kv::test;

namespace {

TEST_F(EscECFFixture, AtivacaoLeIdentificacaoEDecimais)
{
    const struct {
        const char *fabricante;
        const char *decPreco;
        int decimaisPreco;
        int colunas;
    } casos[] = {{"BEMATECH", "4", 3, 48}, {"BEMATECH", "", 2, 48}, {"EPSON", "2", 2, 57}};
    for (const auto &c : casos) {
        // Each case needs a fresh driver and printer, since an activation script answers only
        // once.
        novo();
        scriptAtivacao(QString::fromLatin1(c.fabricante), QString::fromLatin1(c.decPreco));
        ecf->Ativar();
        EXPECT_TRUE(ecf->Ativo());
        EXPECT_EQ(ecf->DecimaisPreco(), c.decimaisPreco) << c.fabricante << c.decPreco;
        EXPECT_EQ(ecf->DecimaisQtd(), 3);
        EXPECT_EQ(ecf->Colunas, c.colunas);
        EXPECT_EQ(ecf->ModeloStr(), QString::fromLatin1(c.fabricante));
        // The information file is named by the printer number padded to three digits: 1 becomes
        // 001.
        EXPECT_EQ(ecf->ArqInformacoes, pasta.path() + QStringLiteral("/RURoECFEscECF001.txt"));
    }
    // A printer number is no path.
    novo();
    // The printer number "../../7" must not reach the file path. Only its number is kept, so the
    // file ends in 007.
    imp().Responde(QStringLiteral("26:15|0"), {"X", "M", "", "", "../../7", "", "", "", "", "", "", "2", "3", "1"});
    ecf->Ativar();
    EXPECT_EQ(ecf->ArqInformacoes, pasta.path() + QStringLiteral("/RURoECFEscECF007.txt"));
    // Nothing in "15|0": the driver stays off.
    novo();
    EXPECT_EQ(erroDe([&] { ecf->Ativar(); }), QStringLiteral("Erro inicializando a impressora EscECF"));
    EXPECT_FALSE(ecf->Ativo());
    // A port that is not serial.
    novo();
    // A file path as the port is refused before any command is sent.
    imp().SetPorta(QStringLiteral("/tmp/arquivo.txt"));
    EXPECT_EQ(erroDe([&] { ecf->Ativar(); }),
              QStringLiteral("A impressora: EscECF requer\r\nPorta Serial:  (COM1, COM2, COM3, ...)"));
}

TEST_F(EscECFFixture, EstadoPorFabricante)
{
    const struct {
        const char *fabricante;
        const char *codigo;
        quint8 sinalizadores;
        const char *r164;   // answer of "16|4"
        const char *r8;     // field 1 of "8"
        TRURoECFEstado estado;
        const char *leituras;  // the registers read
    } casos[] = {
        {"DARUMA", "0", 0x10, "", "", estBloqueada, "16|5"},
        {"DARUMA", "0", 0x20, "", "", estRequerZ, "16|5"},
        {"DARUMA", "12", 0, "", "", estPagamento, "16|5"},
        {"DARUMA", "99", 0, "3", "1", estLivre, "16|5,16|4,8|0"},
        {"DARUMA", "99", 0, "0", "", estDesconhecido, "16|5,16|4"},
        {"X", "0", 0x10, "0", "0", estLivre, "16|5,16|4,8|0"},
        {"X", "0", 0, "0", "2", estRequerZ, "16|5,16|4,8|0"},
        {"X", "10", 0, "", "", estVenda, "16|5"},
        {"X", "20", 0, "", "", estNaoFiscal, "16|5"},
        {"X", "31", 0, "", "", estRelatorio, "16|5"},
    };
    for (const auto &c : casos) {
        novo();
        ativa(QString::fromLatin1(c.fabricante));
        // The answer is built by hand so that it can carry the flags.
        RespostaEscECF r;
        r.blocos = {QByteArray(c.codigo) + '|'};
        r.sinalizadores = c.sinalizadores;
        imp().Responde(QStringLiteral("26:16|5"), r);
        imp().Responde(QStringLiteral("26:16|4"), {QString::fromLatin1(c.r164)});
        imp().Responde(QStringLiteral("26:8|0"), {"01012026", QString::fromLatin1(c.r8), "1"});
        EXPECT_EQ(ecf->Estado(), c.estado) << c.fabricante << " " << c.codigo;
        QStringList esperado;
        for (const QString &r : QString::fromLatin1(c.leituras).split(u','))
            esperado << QStringLiteral("26|") + r;
        EXPECT_EQ(imp().Comandos, esperado) << c.fabricante << " " << c.codigo;
    }
    novo();
    // A driver that was never activated sends nothing and answers not initialised.
    EXPECT_EQ(ecf->Estado(), estNaoInicializada);
    EXPECT_TRUE(imp().Comandos.isEmpty());
}

TEST_F(EscECFFixture, ParametrosEnviados)
{
    ativa(QStringLiteral("X"));
    const struct {
        const char *nome;
        std::function<void()> operacao;
        const char *enviado;
    } casos[] = {
        {"item com preço truncado",
         [&] { ecf->VendeItem("7", "ARROZ", "T01", valorEsc("1.5"), valorEsc("2.999"), 0, "m\xB2", "%", "D", 0); },
         "2|007|ARROZ|T01|m|1500|3|299|2|T"},
        {"código longo e arredondamento",
         [&] {
             // With rounding on, the item ends in "A". The 20-digit code is cut to 14 characters,
             // and "kg." loses its dot.
             ecf->ArredondaItemMFD = true;
             ecf->VendeItem("12345678901234567890", "FEIJAO", "F1", 1, valorEsc("3.5"), 0, "kg.", "%", "D", 0);
             ecf->ArredondaItemMFD = false;
         },
         "2|12345678901234|FEIJAO|F1|kg|1000|3|350|2|A"},
        {"pagamento meio 0", [&] { ecf->EfetuaPagamento("01", valorEsc("10"), "obs", false, 0); }, "4|01|1000|1|obs|7"},
        {"pagamento meio 9", [&] { ecf->EfetuaPagamento("02", valorEsc("1.5"), "", false, 9); }, "4|02|150|1||7"},
        {"pagamento meio 3", [&] { ecf->EfetuaPagamento("02", valorEsc("1.5"), "", false, 3); }, "4|02|150|1||3"},
        {"Z sem data", [&] { ecf->ReducaoZ(QDateTime()); }, "21|||0"},
        {"Z com data", [&] { ecf->ReducaoZ(QDateTime(QDate(2026, 3, 5), QTime(23, 50, 1))); }, "21|05032026|235001|0"},
        {"desconto no subtotal", [&] { ecf->SubtotalizaCupom(valorEsc("-1.25"), QString()); }, "29|0|1|125"},
        {"acréscimo no item", [&] { ecf->DescontoAcrescimoItemAnterior(valorEsc("5"), "A", "$", 2); }, "27|1|1|500|2"},
        {"cancela item parcial", [&] { ecf->CancelaItemVendidoParcial(3, valorEsc("0.5")); }, "151|3|500"},
        {"relatório gerencial índice 0", [&] { ecf->AbreRelatorioGerencial(0); }, "12|1"},
        {"sangria", [&] { ecf->Sangria(valorEsc("50"), "X", "", "", 0); }, "23|2|5000|X"},
    };
    for (const auto &c : casos) {
        limpa();
        // Any exception here stops the whole loop, not just the case.
        c.operacao();
        // A closing line break travels as NUL.
        EXPECT_EQ(imp().Comandos.value(0).remove(QChar(0)), QString::fromLatin1(c.enviado)) << c.nome;
    }
    // A subtotal without discount sends nothing but marks the coupon.
    limpa();
    ecf->SubtotalizaCupom(0, QString());
    // A zero value sends no command, but the coupon is still marked as subtotalled.
    EXPECT_TRUE(imp().Comandos.isEmpty());
    EXPECT_TRUE(ecf->CupomSubtotalizado);
}

TEST_F(EscECFFixture, ProgramaAliquotaNaProximaPosicao)
{
    ativa(QStringLiteral("X"));
    // Three rates are loaded, each as position, type, rate and one more field.
    imp().Sempre(QStringLiteral("26:5|0"), {"01", "T", "1800", "0", "02", "T", "1200", "0", "03", "S", "0500", "0"});
    ecf->CarregaAliquotas();
    ASSERT_EQ(ecf->GetAliquotas()->Count(), 3);
    // The index joins the type and the position: "S" and "03" give S03.
    EXPECT_EQ(ecf->GetAliquotas()->Objects(2)->Indice, QStringLiteral("S03"));
    limpa();
    // 7.009 goes as 0700, cut to two decimals, at position 4, the next after the three loaded.
    ecf->ProgramaAliquota(valorEsc("7.009"), u'T', QString());
    EXPECT_EQ(imp().Comandos.value(0), QStringLiteral("81|4|T|0700"));
    // "T1" is widened to the printer's index.
    QString t1 = QStringLiteral("T1");
    // The argument is a non-const QString, so the driver can rewrite it in place.
    TRURoECFAliquota *a = ecf->AchaICMSAliquota(t1);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Aliquota, valorEsc("18"));
}

TEST_F(EscECFFixture, RelatorioEmPedacosNasQuebrasDeLinha)
{
    ativa(QStringLiteral("X"));
    // 1000 characters are 20 full lines of 48 plus 40 more.
    ecf->LinhaRelatorioGerencial(QString(1000, u'a'), 0);
    ASSERT_EQ(imp().Comandos.size(), 3);
    // 20 lines of 48 and one of 40, each ended by CR LF, the last by NUL;
    // pieces end at the last line break before 512.
    const QString linha = QString(48, u'a') + QStringLiteral("\r\n");
    // Ten lines of 50 characters make 500. An eleventh line would reach 550, past the limit.
    EXPECT_EQ(imp().Comandos.at(0), QStringLiteral("9|") + linha.repeated(10));
    EXPECT_EQ(imp().Comandos.at(1), QStringLiteral("9|") + linha.repeated(10));
    EXPECT_EQ(imp().Comandos.at(2), QStringLiteral("9|") + QString(40, u'a') + QChar(0));
}

TEST_F(EscECFFixture, VinculadoPelaSequenciaDoPagamento)
{
    ativa(QStringLiteral("X"));
    // Two payments in method 01, for 5 and for 10, are stored as Pagto1 and Pagto2.
    ecf->EfetuaPagamento("01", valorEsc("5"), "", false, 1);
    ecf->EfetuaPagamento("01", valorEsc("10"), "", false, 1);
    limpa();
    imp().Responde(QStringLiteral("8"), {"123", "05032026101010", "1000", "SERIE", "2", "1", "0"});
    ecf->AbreCupomVinculado(QString(), "01", QString(), valorEsc("10"));
    // The linked coupon for 10 picks the second payment, so the sequence sent is 2.
    EXPECT_EQ(imp().Comandos.value(0), QStringLiteral("8|2|01|1|1|||"));
    EXPECT_EQ(ecf->Informacoes.Valor(QStringLiteral("SeqPagto")), QStringLiteral("2"));
    // The payment that was used is marked with "*" so that it is not taken again.
    EXPECT_TRUE(ecf->Informacoes.Valor(QStringLiteral("Pagto2")).startsWith(u'*'));
}

TEST_F(EscECFFixture, ReducaoZRepeticoesLimitadas)
{
    ativa(QStringLiteral("X"));
    // Refused for its clock twice: once more without date, then the error.
    RespostaEscECF relogioRecusado;
    relogioRecusado.cat = 13;
    relogioRecusado.motivo = 3;
    imp().Sempre(QStringLiteral("21"), relogioRecusado);
    const QString erro = erroDe([&] { ecf->ReducaoZ(QDateTime(QDate(2026, 3, 5), QTime(23, 0))); });
    EXPECT_TRUE(erro.contains(QStringLiteral("Categoria: 13-Relógio"))) << erro.toStdString();
    // The retry keeps the same command but drops the date and time.
    EXPECT_EQ(imp().Comandos, QStringList({"21|05032026|230000|0", "21|||0"}));

    // A document open (5/1): cancelled, then the reduction again.
    limpa();
    // Clears the refusal that Sempre left, so that "21" answers normally after the single scripted
    // answer.
    imp().Fixas.clear();
    RespostaEscECF aberto;
    aberto.cat = 5;
    aberto.motivo = 1;
    imp().Responde(QStringLiteral("21"), aberto);
    ecf->ReducaoZ(QDateTime());
    // After the open document is cancelled with "31|", the second Z goes through, and the driver
    // reads the gross sales with "4|2".
    EXPECT_EQ(imp().Comandos, QStringList({"21|||0", "31|", "21|||0", "26|4|2"}));

    // Still open after the cancellation: the error, not another round.
    limpa();
    imp().Sempre(QStringLiteral("21"), aberto);
    EXPECT_TRUE(erroDe([&] { ecf->ReducaoZ(QDateTime()); }).contains(QStringLiteral("Categoria: 5-")));
    // Only one cancel-and-retry round is made.
    EXPECT_EQ(imp().Comandos, QStringList({"21|||0", "31|", "21|||0"}));
}

TEST_F(EscECFFixture, ArquivoDeInformacoesNoReinicio)
{
    ativa(QStringLiteral("X"));
    // The answers of commands 1, 2 and 4 give the driver the coupon, the item and the payment it
    // records in the information file.
    imp().Responde(QStringLiteral("1"), {"100", "05032026101010", "100000", "SERIE"});
    ecf->AbreCupom();
    imp().Responde(QStringLiteral("2"), {"1", "1500", "1500"});
    ecf->VendeItem("1", "ITEM", "T01", 1, valorEsc("15"), 0, "UN", "%", "D", 0);
    imp().Responde(QStringLiteral("4"), {"500"});
    ecf->EfetuaPagamento("01", valorEsc("10"), "", false, 1);
    EXPECT_EQ(ecf->Subtotal(), valorEsc("15"));
    EXPECT_EQ(ecf->TotalPago(), valorEsc("10"));
    const QString arquivo = ecf->ArqInformacoes;
    // Without this file the restart check below would be meaningless.
    ASSERT_TRUE(QFile::exists(arquivo));

    // The program starts again, no sale in between: the figures are back.
    novo();
    ativa(QStringLiteral("X"));
    EXPECT_EQ(ecf->Subtotal(), valorEsc("15"));
    EXPECT_EQ(ecf->TotalPago(), valorEsc("10"));
    // The payment is stored as method, value and sequence.
    EXPECT_EQ(ecf->Informacoes.Valor(QStringLiteral("Pagto1")), QStringLiteral("01|10|1"));

    // Gross sales changed meanwhile: discarded.
    novo();
    // Gross sales of 2500 instead of the saved 1000 mean a sale happened elsewhere, so the saved
    // figures are dropped.
    imp().Sempre(QStringLiteral("26:4|2"), {"4", "250000"});
    imp().Responde(QStringLiteral("26:15|0"), {"X", "M", "", "", "1", "", "", "", "", "", "", "2", "3", "1"});
    ecf->Ativar();
    EXPECT_EQ(ecf->Subtotal(), kv::Decimal(0));
    EXPECT_EQ(ecf->Informacoes.Count(), 0);
}

TEST_F(EscECFFixture, ArquivoDeInformacoesQueNaoGravaAvisaEMantemOPagamento)
{
    ativa(QStringLiteral("X"));
    // The file's folder does not exist, so every write to it fails.
    ecf->ArqInformacoes = pasta.path() + QStringLiteral("/nao/existe/RURoECFEscECF001.txt");
    imp().Responde(QStringLiteral("1"), {"100", "05032026101010", "100000", "SERIE"});
    kv::ModalScript script;
    // Each failed write shows a message box. Ten OK answers are queued so that no dialog waits for
    // a user.
    for (int i = 0; i < 10; ++i)
        script.result(QMessageBox::Ok);
    ecf->AbreCupom();
    imp().Responde(QStringLiteral("2"), {"1", "1500", "1500"});
    ecf->VendeItem("1", "ITEM", "T01", 1, valorEsc("15"), 0, "UN", "%", "D", 0);
    imp().Responde(QStringLiteral("4"), {"500"});
    // The printer took the payment: it stands, and each failed write warns
    // naming the file.
    EXPECT_NO_THROW(ecf->EfetuaPagamento("01", valorEsc("10"), "", false, 1));
    EXPECT_EQ(ecf->TotalPago(), valorEsc("10"));
    ASSERT_FALSE(script.shown().empty());
    for (const kv::ShownDialog &d : script.shown())
        EXPECT_TRUE(d.text.contains(QStringLiteral("\"") + ecf->ArqInformacoes + QStringLiteral("\""))) << d.text.toStdString();
    // The failed writes must not have created the file somewhere else.
    EXPECT_FALSE(QFile::exists(ecf->ArqInformacoes));
}

TEST_F(EscECFFixture, CancelamentoEstornaOsCCDsEDepoisCancela)
{
    ativa(QStringLiteral("X"));
    // The state answer is "0", and COO 57 comes from "1|1".
    imp().Sempre(QStringLiteral("26:16|5"), {"0"});
    imp().Sempre(QStringLiteral("26:1|1"), {"1", "57"});
    RespostaEscECF comCCD;
    comCCD.cat = 5;
    comCCD.motivo = 10;
    // The first cancellation of 57 is refused with category 5, reason 10. The driver then reverses
    // the linked documents that follow it.
    imp().Responde(QStringLiteral("7"), comCCD);
    // The first "13" answers 58, and every later one answers 7/6, which ends the search.
    imp().Responde(QStringLiteral("13"), QStringList{"58"});
    RespostaEscECF semMais;
    semMais.cat = 7;
    semMais.motivo = 6;
    imp().Sempre(QStringLiteral("13"), semMais);
    ecf->CancelaCupom(0);
    const QStringList documentos = imp().Comandos.filter(QRegularExpression(QStringLiteral("^(7|10|13)\\|")));
    // Each document from 58 on is tried in turn. 58 is reversed with "10|1", 59 ends the search,
    // and 57 is cancelled again.
    EXPECT_EQ(documentos, QStringList({"7|57", "13|58|||", "10|1", "13|59|||", "7|57"}));
}

TEST_F(EscECFFixture, OperadorSoQuandoMuda)
{
    ativa(QStringLiteral("BEMATECH"));
    // Field 2 of register 05 already holds JOAO, so no "154" goes out.
    imp().Responde(QStringLiteral("26:99|05"), {"1", "2", "JOAO"});
    ecf->IdentificaOperador(QStringLiteral("JOAO"));
    EXPECT_FALSE(imp().Comandos.contains(QStringLiteral("154|JOAO")));
    imp().Responde(QStringLiteral("26:99|05"), {"1", "2", "JOAO"});
    ecf->IdentificaOperador(QStringLiteral("MARIA DA SILVA SAURO CUNHA"));
    // The name is cut to 20 characters.
    EXPECT_EQ(imp().Comandos.last(), QStringLiteral("154|MARIA DA SILVA SAURO"));
    RespostaEscECF recusa;
    recusa.cat = 1;
    recusa.motivo = 1;
    imp().Responde(QStringLiteral("26:99|05"), recusa);
    ecf->IdentificaOperador(QStringLiteral("JOAO"));
    // When the operator cannot be read, the name is sent anyway.
    EXPECT_EQ(imp().Comandos.last(), QStringLiteral("154|JOAO"));
}

TEST_F(EscECFFixture, CancelamentoBematechSemCCD)
{
    ativa(QStringLiteral("BEMATECH"));
    imp().Sempre(QStringLiteral("26:16|5"), {"0"});
    imp().Sempre(QStringLiteral("26:1|1"), {"1", "57"});
    RespostaEscECF recusa;
    recusa.cat = 2;
    recusa.motivo = 2;
    // With category 2, reason 2 on "7|57", the search starts at 57 itself, unlike the refusal
    // above that starts at 58.
    imp().Responde(QStringLiteral("7"), recusa);
    RespostaEscECF semCCD;
    semCCD.cat = 7;
    semCCD.motivo = 6;
    imp().Sempre(QStringLiteral("13"), semCCD);
    // The search finds no linked document, so the cancellation ends in this error.
    EXPECT_EQ(erroDe([&] { ecf->CancelaCupom(0); }), QStringLiteral("Cancelamento não permitido"));
    EXPECT_TRUE(imp().Comandos.contains(QStringLiteral("7|57")));
    EXPECT_TRUE(imp().Comandos.contains(QStringLiteral("13|57|||")));
}

} // namespace

namespace {

TEST_F(EscECFFixture, EtiquetasPeloFabricante)
{
    const struct {
        const char *fabricante;
        const char *tag;
        QByteArray bytes;
    } casos[] = {{"BEMATECH", "<n>", "\x1B" "E"}, {"DARUMA", "<n>", QByteArray("\x1BG\x01", 3)}, {"BEMATECH", "<x>", ""}};
    for (const auto &c : casos) {
        ecf->NomeFabricante = QString::fromLatin1(c.fabricante);
        EXPECT_EQ(ecf->TraduzirTag(QString::fromLatin1(c.tag)), QString::fromLatin1(c.bytes)) << c.fabricante << c.tag;
    }
    // A Daruma barcode in the EscECF form, its bytes as they are.
    ecf->NomeFabricante = QStringLiteral("DARUMA");
    const QString daruma = ecf->TraduzirTagBloco(QStringLiteral("<ean13>"), QStringLiteral("789"));
    EXPECT_TRUE(daruma.startsWith(QStringLiteral("\x1B" "b") + QChar(1))) << daruma.toStdString();
    // The code text is followed by a NUL and then the 0x16 byte, as the test expects.
    EXPECT_TRUE(daruma.contains(QStringLiteral("789") + QChar(0) + QChar(0x16)));
    // Elsewhere every NUL and LF of a barcode travels behind an ESC.
    ecf->NomeFabricante = QStringLiteral("BEMATECH");
    const QString bema = ecf->TraduzirTagBloco(QStringLiteral("<ean13>"), QStringLiteral("789012345678"));
    ASSERT_FALSE(bema.isEmpty());
    // Any NUL or line feed in the BEMATECH barcode must come right after an ESC; one at index 0
    // fails the check.
    for (qsizetype i = 0; i < bema.size(); ++i) {
        if (bema.at(i).unicode() == 0 || bema.at(i) == u'\n') {
            EXPECT_EQ(i > 0 ? bema.at(i - 1).unicode() : 0, 0x1B) << i;
        }
    }
}

} // namespace

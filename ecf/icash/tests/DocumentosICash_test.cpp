// The ICash documents, readings and tables on the in-memory device: the
// command texts with their fixed-width fields, the consumer sent once, the
// closing message blocks, the clock rule of the reduction Z, the time-outs
// of the long readings, the tables read from registers and the refusals
// made before anything is sent.
#include "ecf/icash/tests/ApoioICash.h"

#include "ecf/base/ExcecoesECF.h"
#include "platform/util/BaseException.h"

#include <QMap>

#include <gtest/gtest.h>

namespace {

using kv::Decimal;
using kv::test::dadosICash;
using kv::test::dec;
using kv::test::mensagemDe;
using kv::test::respostaICash;

QByteArray brancos(int n) { return QByteArray(n, ' '); }
QByteArray texto(const QByteArray &t, int n) { return t.leftJustified(n, ' ', true); }
// A line entry of a text block.
QByteArray entrada(const QByteArray &linha = QByteArray()) { return "0" + texto(linha, 48); }

class DocumentosICashTest : public kv::test::ICashFixture
{
protected:
    QList<int> timeOuts;  // the time-out in force as each frame went out

    void SetUp() override
    {
        ICashFixture::SetUp();
        ecf->OnGravarLog = [this](const QString &linha, bool &tratado) {
            if (linha.contains(QStringLiteral("TX ->")))
                timeOuts << ecf->TimeOut();
            tratado = true;
        };
    }
    void vende(const char *qtd, const char *preco, const Decimal &desconto = Decimal(), const char *tipo = "%",
               const char *da = "D")
    {
        ecf->VendeItem(QStringLiteral("123"), QStringLiteral("ARROZ"), QStringLiteral("T18,00%"), dec(qtd), dec(preco),
                       desconto, QStringLiteral("KG"), QString::fromLatin1(tipo), QString::fromLatin1(da), 0);
    }
    // Registers from `primeiro` on with these values (blank where none).
    void registradores(int primeiro, int quantos, const QMap<int, QByteArray> &valores)
    {
        for (int i = 0; i < quantos; ++i)
            responde("67" + QByteArray::number(primeiro + i).rightJustified(3, '0'),
                     dadosICash(valores.value(i, brancos(33))));
    }
};

TEST_F(DocumentosICashTest, ItemSaleFieldsAndTheDiscountOnTheItemJustSold)
{
    const QByteArray inicio = "21" + texto("123", 14) + texto("ARROZ", 28);
    const struct {
        const char *qtd;
        const char *preco;
        QByteArray campos;  // quantity, unit, price and its decimals
    } vendas[] = {
        {"2", "3.5", "0002000KG 000003502"},
        {"1", "1.255", "0001000KG 000012553"},
        {"0.125", "10", "0000125KG 000010002"},
        {"9999", "1", "9999000KG 000001002"},
    };
    for (const auto &v : vendas) {
        responde(inicio + v.campos + "T18,00%", dadosICash("001"));
        vende(v.qtd, v.preco);
    }
    EXPECT_EQ(device()->PassosRestantes(), 0);

    const struct {
        Decimal valor;
        const char *tipo;
        const char *da;
        QByteArray campo;
    } descontos[] = {
        {dec("10"), "%", "D", "1" "1000" "000000000000"},
        {dec("2.5"), "%", "A", "3" "0250" "000000000000"},
        {dec("1.5"), "$", "D", "2" "0000" "000000000150"},
        {dec("0.1"), "$", "A", "4" "0000" "000000000010"},
    };
    for (const auto &d : descontos) {
        responde(inicio + "0002000KG 000003502T18,00%", dadosICash("005"));
        responde("26" + d.campo + "005");
        vende("2", "3.5", d.valor, d.tipo, d.da);
        EXPECT_EQ(timeOuts.mid(timeOuts.size() - 2), (QList<int>{7, 4}));
    }
    EXPECT_EQ(device()->PassosRestantes(), 0);

    // Control characters of the data never reach the line (an ETX would cut
    // the frame).
    responde("21" + texto("1", 14) + texto("A B", 28) + "0001000UN 000001002F1     ", dadosICash("001"));
    ecf->VendeItem(QStringLiteral("1"), QStringLiteral("A\x03" "B"), QStringLiteral("F1     "), dec("1"), dec("1"),
                   Decimal(), QStringLiteral("UN"), QStringLiteral("%"), QStringLiteral("D"), 0);
    EXPECT_EQ(device()->PassosRestantes(), 0);

    // Refused before anything is sent.
    device()->Enviado.clear();
    EXPECT_EQ(mensagemDe([&] { vende("9999.001", "1"); }), QStringLiteral("Quantidade deve ser inferior a 9999."));
    EXPECT_TRUE(device()->Enviado.isEmpty());

    // The sale is registered even when its answer names no item for the
    // discount: the conversion error follows, and no discount goes out.
    responde(inicio + "0002000KG 000003502T18,00%", dadosICash("A01"));
    EXPECT_THROW(vende("2", "3.5", dec("10")), kv::EConvertError);
    EXPECT_EQ(comandos().size(), 1);
}

TEST_F(DocumentosICashTest, SubtotalsPaymentsAndSmallCommands)
{
    ecf->SubtotalizaCupom(Decimal(), QString());
    EXPECT_TRUE(device()->Enviado.isEmpty());
    responde("2720000000000000150");
    ecf->SubtotalizaCupom(dec("-1.5"), QString());
    responde("3740000000000001000");
    ecf->SubtotalizaNaoFiscal(dec("10"), QString());
    responde("22020000000012345");
    ecf->EfetuaPagamento(QStringLiteral("02"), dec("123.45"), QString(), false, 0);
    responde("32010000000000500");
    ecf->EfetuaPagamentoNaoFiscal(QStringLiteral("01"), dec("5"), QString(), false);
    responde("31000000000750" "03");
    ecf->RegistraItemNaoFiscal(QStringLiteral("03"), dec("7.5"), QString());
    responde("25007");
    ecf->CancelaItemVendido(7);
    responde("4499");
    ecf->PulaLinhas(150);
    responde("4702010000000002500000123");
    ecf->AbreCupomVinculado(QStringLiteral("000123"), QStringLiteral("02"), QString(), dec("25"));
    responde("5601");
    ecf->AbreRelatorioGerencial(3);
    responde("570" + texto("LINHA A", 48));
    responde("570" + texto("LINHA B", 48));
    ecf->LinhaRelatorioGerencial(QStringLiteral("LINHA A\nLINHA B"), 0);
    responde("420" + texto("VIA", 48));
    ecf->LinhaCupomVinculado(QStringLiteral("VIA"));
    EXPECT_EQ(device()->PassosRestantes(), 0);
}

TEST_F(DocumentosICashTest, ConsumerIsSentOnceAndClosingMessagesGoInBlocks)
{
    const struct {
        const char *documento;
        QByteArray campo;
    } consumidores[] = {
        {"123.456.789-01", brancos(18) + "123.456.789-01"},
        {"12345678000195", "12.345.678/0001-95" + brancos(14)},
    };
    for (const auto &c : consumidores) {
        ecf->Consumidor.AtribuiConsumidor(QString::fromLatin1(c.documento), QStringLiteral("JOSE"),
                                          QStringLiteral("RUA A, 1"));
        responde("200");
        responde("2C" + texto("JOSE", 30) + texto("RUA A, 1", 79) + c.campo);
        ecf->AbreCupom();
        // One line: one block with three blank entries; the consumer is not
        // sent again.
        responde("23" + entrada("OBRIGADO") + entrada() + entrada() + entrada());
        responde("17");
        ecf->FechaCupom(QStringLiteral("OBRIGADO"), 0);
        EXPECT_EQ(device()->PassosRestantes(), 0);
        ecf->Consumidor.Zera();
    }
    EXPECT_EQ(timeOuts, (QList<int>{10, 5, 6, 5, 10, 5, 6, 5}));

    // A consumer given after the opening goes before the closing code; an
    // empty message sends no block.
    responde("200");
    ecf->AbreCupom();
    ecf->Consumidor.AtribuiConsumidor(QStringLiteral("12345678901"), QString(), QString());
    responde("2C" + brancos(30 + 79 + 18) + "123.456.789-01");
    responde("17");
    ecf->FechaCupom(QString(), 0);
    EXPECT_EQ(device()->PassosRestantes(), 0);
    EXPECT_TRUE(ecf->Consumidor.Enviado());

    // A non-fiscal receipt takes its consumer when opened with a document.
    ecf->Consumidor.Zera();
    responde("30");
    responde("2C" + texto("ANA", 30) + brancos(79) + "12.345.678/0001-95" + brancos(14));
    ecf->AbreNaoFiscal(QStringLiteral(" 12.345.678/0001-95 "), QStringLiteral("ANA"), QString());
    EXPECT_EQ(device()->PassosRestantes(), 0);

    // Six lines: two blocks; the non-fiscal closing uses its own codes (the
    // consumer went with the opening).
    responde("33" + entrada("L1") + entrada("L2") + entrada("L3") + entrada("L4"));
    responde("33" + entrada("L5") + entrada(QByteArray(48, 'X')) + entrada("XX") + entrada());
    responde("18");
    ecf->FechaNaoFiscal(QStringLiteral("L1\nL2\nL3\nL4\nL5\n") + QString(50, u'X'), 0);
    EXPECT_EQ(device()->PassosRestantes(), 0);
}

TEST_F(DocumentosICashTest, CancellationsAndReportClosingFollowThePrinterState)
{
    const struct {
        std::function<void()> operacao;
        char status;
        QByteArray comando;  // empty: nothing after the state
        int timeOut;
    } casos[] = {
        {[&] { ecf->CancelaCupom(0); }, '0', "2A", 20},
        {[&] { ecf->CancelaCupom(0); }, '2', "29", 8},
        {[&] { ecf->CancelaCupom(0); }, '4', "29", 8},
        {[&] { ecf->CancelaNaoFiscal(); }, '7', "38", 16},
        {[&] { ecf->CancelaNaoFiscal(); }, '0', "39", 16},
        {[&] { ecf->FechaRelatorio(); }, 'B', "58", 3},
        {[&] { ecf->FechaRelatorio(); }, 'F', "43", 3},
        {[&] { ecf->FechaRelatorio(); }, '0', QByteArray(), 0},
    };
    ecf->SetTimeOut(3);
    for (const auto &c : casos) {
        device()->Enviado.clear();
        timeOuts.clear();
        responde("10", respostaICash(c.status));
        if (!c.comando.isEmpty())
            responde(c.comando);
        c.operacao();
        const QList<QByteArray> esperados =
            c.comando.isEmpty() ? QList<QByteArray>{"10"} : QList<QByteArray>{"10", c.comando};
        EXPECT_EQ(comandos(), esperados) << c.status;
        if (!c.comando.isEmpty()) {
            EXPECT_EQ(timeOuts.last(), c.timeOut) << c.status;
        }
    }
}

TEST_F(DocumentosICashTest, ReductionZAdjustsThePrinterClockByAtMostFiveSeconds)
{
    const QDateTime relogio(QDate(2026, 12, 14), QTime(23, 50, 0));
    const struct {
        QDateTime data;
        QByteArray comando;
    } casos[] = {
        {QDateTime(), "7200"},
        {relogio, "7200"},
        {relogio.addSecs(3), "7203"},  // the printer is behind
        {relogio.addSecs(-10), "7215"},  // the printer is ahead
        {relogio.addSecs(-2), "7212"},
    };
    for (const auto &c : casos) {
        device()->Enviado.clear();
        timeOuts.clear();
        if (c.data.isValid())
            responde("67081", dadosICash("14122026235000"));
        responde(c.comando);
        ecf->ReducaoZ(c.data);
        EXPECT_EQ(comandos().constLast(), c.comando);
        EXPECT_EQ(timeOuts.constLast(), 50);
    }
    EXPECT_EQ(device()->PassosRestantes(), 0);
}

TEST_F(DocumentosICashTest, ReadingsWithTheirTimeOutsAndSerialTexts)
{
    ecf->SetTimeOut(3);
    responde("54000100301");
    ecf->LeituraMemoriaFiscal(1, 30, true);
    responde("5501122026141220260");
    ecf->LeituraMemoriaFiscal(QDateTime(QDate(2026, 12, 1), QTime()), QDateTime(QDate(2026, 12, 14), QTime()), false);
    responde("510");
    ecf->LeituraX();
    EXPECT_EQ(timeOuts, (QList<int>{89, 73, 50}));

    // A serial reading: the text up to the form feed, NULs made blanks, in
    // lines; reading mode lasts for that one command.
    const QByteArray leitura = "0 \x02" "00" + QByteArray("LEITURA X\r\nTOTAL\0 10,00\r\n", 25) + "\x0c" "0 ";
    responde("650", leitura);
    QStringList linhas{QStringLiteral("antiga")};
    ecf->LeituraXSerial(linhas);
    EXPECT_EQ(linhas, (QStringList{QStringLiteral("LEITURA X"), QStringLiteral("TOTAL  10,00")}));
    EXPECT_FALSE(ecf->ModoLeitura);
    responde("660", leitura);
    ecf->LeituraMemoriaFiscalSerial(1, 30, linhas, true);
    EXPECT_EQ(linhas.size(), 2);
    EXPECT_EQ(timeOuts.mid(3), (QList<int>{20, 20}));
    // An error at the end of a reading is raised like any other.
    responde("660", "0 \x02" "00TEXTO\x0c" "0$");
    EXPECT_THROW(ecf->LeituraMemoriaFiscalSerial(1, 30, linhas, true), ERURoECFSemResposta);
    EXPECT_FALSE(ecf->ModoLeitura);

    // Summer time switched only when it differs; the operator only when
    // another one is identified.
    responde("67082", dadosICash("001"));
    ecf->MudaHorarioVerao(true);
    responde("67082", dadosICash("000"));
    responde("71");
    ecf->MudaHorarioVerao(true);
    responde("67090", dadosICash(" maria    "));
    ecf->IdentificaOperador(QStringLiteral("MARIA"));
    responde("67090", dadosICash("MARIA     "));
    responde("70" + texto("JOAO", 10));
    ecf->IdentificaOperador(QStringLiteral("JOAO"));
    EXPECT_EQ(device()->PassosRestantes(), 0);
}

TEST_F(DocumentosICashTest, TablesAreReadFromRegistersWithGapsKept)
{
    // Rates: register places give the index (T01, T03: the second place
    // holds no rate).
    registradores(19, 17, {{0, "T18,00 0000000012345"}, {1, "X00000 0000000000000"}, {2, "T07.00 0000000000100"},
                           {3, "S05,00 abc"}});
    ecf->LerTotaisAliquota();
    TRURoECFAliquotas *aliquotas = ecf->GetAliquotas();
    ASSERT_EQ(aliquotas->Count(), 3);
    EXPECT_EQ(aliquotas->Objects(0)->Indice, QStringLiteral("T01"));
    EXPECT_EQ(aliquotas->Objects(0)->Aliquota, dec("18"));
    EXPECT_EQ(aliquotas->Objects(0)->Total, dec("123.45"));
    EXPECT_EQ(aliquotas->Objects(1)->Indice, QStringLiteral("T03"));
    EXPECT_EQ(aliquotas->Objects(1)->Aliquota, dec("7"));
    EXPECT_EQ(aliquotas->Objects(2)->Indice, QStringLiteral("S04"));
    EXPECT_EQ(aliquotas->Objects(2)->Tipo(), u'S');
    EXPECT_EQ(aliquotas->Objects(2)->Total, Decimal());

    // The tax text of the item command.
    const std::pair<const char *, const char *> taxas[] = {
        {"T01", "T18,00%"}, {"TT01", "T18,00%"}, {"T3", "T07,00%"}, {"18", "T18,00%"},
        {"S04", "S05,00%"}, {"F", "F1     "},   {"I1", "I1     "}, {"NN", "N1     "},
        {"T09", "TT09"},
    };
    for (const auto &[entrada, saida] : taxas) {
        QString a = QString::fromLatin1(entrada);
        ecf->AchaICMSAliquota(a);
        EXPECT_EQ(a, QString::fromLatin1(saida)) << entrada;
    }

    // Payment forms and receipts.
    registradores(65, 10, {{0, "00000000010000" "0DINHEIRO       0"}, {3, "00000000000500" "0CARTAO         1"}});
    registradores(45, 20, {{1, "0000000002500" "00012SANGRIA        "}, {2, "0000000000000" "0xx  FUNDO DE CAIXA "}});
    ecf->LerTotaisFormaPagamento();
    ecf->LerTotaisComprovanteNaoFiscal();
    TRURoECFFormasPagamento *formas = ecf->GetFormasPagamento();
    ASSERT_EQ(formas->Count(), 2);
    EXPECT_EQ(formas->Objects(1)->Indice, QStringLiteral("04"));
    EXPECT_EQ(formas->Objects(1)->Descricao, QStringLiteral("CARTAO"));
    EXPECT_EQ(formas->Objects(1)->Total, dec("5"));
    EXPECT_TRUE(formas->Objects(1)->PermiteVinculado);
    EXPECT_FALSE(formas->Objects(0)->PermiteVinculado);
    TRURoECFComprovantesNaoFiscais *cnfs = ecf->GetComprovantesNaoFiscais();
    ASSERT_EQ(cnfs->Count(), 2);
    EXPECT_EQ(cnfs->Objects(0)->Indice, QStringLiteral("02"));
    EXPECT_EQ(cnfs->Objects(0)->Contador, 12);
    EXPECT_EQ(cnfs->Objects(0)->Total, dec("25"));
    EXPECT_EQ(cnfs->Objects(1)->Contador, 0);

    // Withdrawals and supplies by description; unknown ones refused before
    // the command.
    device()->Enviado.clear();
    EXPECT_EQ(mensagemDe([&] { ecf->Sangria(dec("10"), QString(), QStringLiteral("TROCO"), QStringLiteral("DINHEIRO"), 0); }),
              QStringLiteral("Não existe nenhum Comprovante Não Fiscal cadastrado como: \"TROCO\""));
    EXPECT_EQ(mensagemDe([&] { ecf->Sangria(dec("10"), QString(), QStringLiteral("sangria"), QStringLiteral("PIX"), 0); }),
              QStringLiteral("Não existe nenhuma Forma de Pagamento cadastrada como: \"PIX\""));
    EXPECT_TRUE(device()->Enviado.isEmpty());
    responde("41" "02" "01" "0000000001000" + entrada("TROCO DO DIA") + entrada() + entrada() + entrada());
    ecf->Sangria(dec("10"), QStringLiteral("TROCO DO DIA"), QStringLiteral("sangria"), QStringLiteral("dinheiro"), 0);
    responde("41" "03" "04" "0000000005000");
    ecf->Suprimento(dec("50"), QString(), QStringLiteral(" suprimento "), QStringLiteral("CARTAO"), 0);
    EXPECT_EQ(timeOuts.mid(timeOuts.size() - 2), (QList<int>{15, 15}));

    // Programming: rates refused without a command; a payment form without
    // a position takes the next one, and the forms are read again.
    device()->Enviado.clear();
    QString descricao = QStringLiteral("VALE");
    EXPECT_EQ(mensagemDe([&] { ecf->ProgramaAliquota(dec("12"), u'T', QString()); }),
              QStringLiteral("ECF ICash só permite programação de Aliquotas em Estado de Intervenção técnica."));
    EXPECT_TRUE(device()->Enviado.isEmpty());
    registradores(65, 10, {{0, "00000000010000" "0DINHEIRO       0"}});
    responde("0A02" + texto("VALE", 15) + "1");
    registradores(65, 10, {{0, "00000000010000" "0DINHEIRO       0"}, {1, "00000000000000" "0VALE           1"}});
    ecf->ProgramaFormaPagamento(descricao, true, QString());
    EXPECT_EQ(ecf->GetFormasPagamento()->Count(), 2);
    responde("0905" "2" + texto("RETIRADA", 15));
    descricao = QStringLiteral("RETIRADA");
    ecf->ProgramaComprovanteNaoFiscal(descricao, QStringLiteral("-"), QStringLiteral("05"));
    EXPECT_EQ(device()->PassosRestantes(), 0);

    // A register that fails while loading leaves the list unset.
    registradores(19, 2, {});
    responde("67021", respostaICash('0', '$'));
    EXPECT_THROW(ecf->CarregaAliquotas(), ERURoECFSemResposta);
    registradores(19, 17, {});
    EXPECT_EQ(ecf->GetAliquotas()->Count(), 0);
    EXPECT_EQ(device()->PassosRestantes(), 0);
}

} // namespace

// The FiscNET tables against the simulated printer: loading with "not
// defined" codes skipped and unexpected errors leaving the list unset, the
// search for the first valid day-total index (bounded), programming, the
// rate text turned into the printer's code, and the reduction record in
// both layouts.

#include "ecf/fiscnet/tests/ApoioFiscNET.h"

namespace kv::test {
namespace {

// Refusal 8010 marks a rate code as not defined. Loading skips such codes instead of failing.
QByteArray naoCarregada() { return recusaFN(8010, "ErroCMDAliquotaNaoCarregada"); }
// The command the driver sends to read one programmable rate by its code.
QByteArray cmdAliquota(int codigo) { return "LeAliquota;CodAliquotaProgramavel=" + QByteArray::number(codigo); }
// The command that reads one money register by its name.
QByteArray cmdMoeda(const QByteArray &registrador) { return "LeMoeda;NomeDadoMonetario=\"" + registrador + "\""; }

class TabelasFiscNET : public FiscNETFixture
{
protected:
    void SetUp() override
    {
        FiscNETFixture::SetUp();
        ativa();
        // Any command with no answer of its own gets this refusal, so every code not set with
        // quando reads as not defined.
        impressora().Padrao = recusaFN(8010, "ErroCMDAliquotaNaoCarregada");
    }
    // Rates 18 % ICMS at code 0 and 5 % ISS at code 1, the rest not defined.
    void duasAliquotas()
    {
        quando(cmdAliquota(0), {respostaFN(0, "CodAliquotaProgramavel=0 PercentualAliquota=18,00 AliquotaICMS=t")});
        // Code 1 uses a point as its separator and AliquotaICMS=f. The test expects 5 with type
        // 'S', so both separators are read, f gives 'S' and t gives 'T'.
        quando(cmdAliquota(1), {respostaFN(0, "CodAliquotaProgramavel=1 PercentualAliquota=5.00 AliquotaICMS=f")});
    }
    // Money first (-2), then two forms.
    void tresFormas()
    {
        // For payments the default refusal is 8011, so only codes -2, 0 and 1 are loaded.
        impressora().Padrao = recusaFN(8011, "ErroCMDFormaPagamentoIndefinida");
        quando("LeMeioPagamento;CodMeioPagamentoProgram=-2",
               {respostaFN(0, "CodMeioPagamentoProgram=-2 NomeMeioPagamento=\"Dinheiro\" PermiteVinculado=f")});
        quando("LeMeioPagamento;CodMeioPagamentoProgram=0",
               {respostaFN(0, "CodMeioPagamentoProgram=0 NomeMeioPagamento=\"Cartao\" PermiteVinculado=t")});
        quando("LeMeioPagamento;CodMeioPagamentoProgram=1",
               {respostaFN(0, "CodMeioPagamentoProgram=1 NomeMeioPagamento=\"Cheque\" PermiteVinculado=Y")});
    }
};

TEST_F(TabelasFiscNET, LoadingSkipsUndefinedCodesAndAnUnexpectedErrorLeavesTheListUnset)
{
    duasAliquotas();
    ecf->CarregaAliquotas();
    TRURoECFAliquotas *lista = ecf->GetAliquotas();
    ASSERT_EQ(lista->Count(), 2);
    EXPECT_EQ(lista->Objects(0)->Indice, "0");
    EXPECT_EQ(lista->Objects(0)->Aliquota, kv::Decimal(18));
    EXPECT_EQ(lista->Objects(0)->Tipo(), u'T');
    EXPECT_EQ(lista->Objects(1)->Aliquota, kv::Decimal(5));
    EXPECT_EQ(lista->Objects(1)->Tipo(), u'S');
    // Sixteen commands are sent: codes 0 to 15, each asked once, ending at 15.
    EXPECT_EQ(comandos().size(), 16);
    EXPECT_EQ(comandos().last(), cmdAliquota(15));

    // Every code not defined: loaded and empty, not asked again.
    impressora().Respostas.clear();
    ecf->CarregaAliquotas();
    // The sent stream is cleared after loading. The empty command list below then proves that
    // reading the list does not load it again.
    device().Enviado.clear();
    EXPECT_EQ(ecf->GetAliquotas()->Count(), 0);
    EXPECT_TRUE(comandos().isEmpty());

    // Another error at code 3: codes 0-2 are dropped and the list is unset,
    // so the next use loads it anew.
    duasAliquotas();
    // Code 3 refuses with 9999 on the first load and with 8010 on the next. The reload started by
    // GetAliquotas therefore ends with the two defined rates.
    quando(cmdAliquota(3), {recusaFN(9999, "ErroInesperado"), naoCarregada()});
    ecf->CarregaAliquotas();
    device().Enviado.clear();
    EXPECT_EQ(ecf->GetAliquotas()->Count(), 2);
    // The reload starts again from code 0, so nothing from the interrupted load is kept.
    EXPECT_EQ(comandos().first(), cmdAliquota(0));
}

TEST_F(TabelasFiscNET, PaymentTotalsStartAtTheFirstIndexThePrinterAccepts)
{
    tresFormas();
    ecf->CarregaFormasPagamento();
    ASSERT_EQ(ecf->GetFormasPagamento()->Count(), 3);
    EXPECT_EQ(ecf->GetFormasPagamento()->Objects(0)->Indice, "-2");
    EXPECT_FALSE(ecf->GetFormasPagamento()->Objects(0)->PermiteVinculado);
    EXPECT_TRUE(ecf->GetFormasPagamento()->Objects(2)->PermiteVinculado);

    // Index 00 is refused with 11017 and 01 is accepted, so the search settles on 1.
    quando(cmdMoeda("TotalDiaMeioPagamento[00]"), {recusaFN(11017, "ErroCMDIndiceInvalido")});
    quando(cmdMoeda("TotalDiaMeioPagamento[01]"), {respostaFN(0, "ValorMoeda=20,00")});
    quando(cmdMoeda("TotalDiaMeioPagamento[02]"), {respostaFN(0, "ValorMoeda=30,00")});
    quando(cmdMoeda("TotalDiaDinheiro"), {respostaFN(0, "ValorMoeda=10,00")});
    device().Enviado.clear();
    ecf->LerTotaisFormaPagamento();
    EXPECT_EQ(ecf->IndiceMeioPagamento, 1);
    EXPECT_EQ(ecf->GetFormasPagamento()->Objects(0)->Total, kv::Decimal(10));
    EXPECT_EQ(ecf->GetFormasPagamento()->Objects(1)->Total, kv::Decimal(20));
    EXPECT_EQ(ecf->GetFormasPagamento()->Objects(2)->Total, kv::Decimal(30));
    // The order is: the probes of 00 and 01, the money total from TotalDiaDinheiro, then code 0 at
    // index 1 + 0 = 01 and code 1 at 02. The probe of 01 and the read of code 0 are separate
    // commands.
    EXPECT_EQ(comandos(), (QList<QByteArray>{cmdMoeda("TotalDiaMeioPagamento[00]"), cmdMoeda("TotalDiaMeioPagamento[01]"),
                                             cmdMoeda("TotalDiaDinheiro"), cmdMoeda("TotalDiaMeioPagamento[01]"),
                                             cmdMoeda("TotalDiaMeioPagamento[02]")}));
}

TEST_F(TabelasFiscNET, APrinterRefusingEveryIndexEndsTheSearchWithAClearError)
{
    tresFormas();
    ecf->CarregaFormasPagamento();
    impressora().Padrao = recusaFN(11017, "ErroCMDIndiceInvalido");
    device().Enviado.clear();
    const QString erro = erroFN([&] { ecf->LerTotaisFormaPagamento(); });
    EXPECT_EQ(erro, QStringLiteral("A impressora FiscNET: Elgin - TM-T81 recusou os registradores "
                                   "TotalDiaMeioPagamento[00] a TotalDiaMeioPagamento[14]: nenhum índice válido"));
    // Fifteen probes are sent, indices 00 to 14, and the index is left at 99.
    EXPECT_EQ(comandos().size(), 15);
    EXPECT_EQ(ecf->IndiceMeioPagamento, 99);

    // Any other refusal is raised at once.
    impressora().Padrao = recusaFN(9999, "ErroInesperado");
    device().Enviado.clear();
    // A refusal other than 11017 is not taken as a bad index. It is raised as ERURoECFSemResposta
    // at the first register.
    EXPECT_THROW(ecf->LerTotaisComprovanteNaoFiscal(), ERURoECFSemResposta);
}

TEST_F(TabelasFiscNET, NonFiscalTotalsAndCountersFollowTheirIndex)
{
    impressora().Padrao = recusaFN(8012, "ErroCMDNaoFiscalIndefinido");
    quando("LeNaoFiscal;CodNaoFiscal=0", {respostaFN(0, "CodNaoFiscal=0 NomeNaoFiscal=\"SANGRIA\"")});
    quando("LeNaoFiscal;CodNaoFiscal=1", {respostaFN(0, "CodNaoFiscal=1 NomeNaoFiscal=\"SUPRIMENTO\"")});
    ecf->CarregaComprovantesNaoFiscais();
    ASSERT_EQ(ecf->GetComprovantesNaoFiscais()->Count(), 2);
    quando(cmdMoeda("TotalDiaNaoFiscal[00]"), {respostaFN(0, "ValorMoeda=1,00")});
    quando(cmdMoeda("TotalDiaNaoFiscal[01]"), {respostaFN(0, "ValorMoeda=2,50")});
    quando("LeInteiro;NomeInteiro=\"CON[00]\"", {respostaFN(0, "ValorInteiro=3")});
    quando("LeInteiro;NomeInteiro=\"CON[01]\"", {respostaFN(0, "ValorInteiro=4")});
    ecf->LerTotaisComprovanteNaoFiscal();
    // TotalDiaNaoFiscal[00] is accepted, so the index is 0, and code 1 reads register [01] and
    // counter CON[01].
    EXPECT_EQ(ecf->IndiceNaoFiscal, 0);
    EXPECT_EQ(ecf->GetComprovantesNaoFiscais()->Objects(1)->Total, kv::Decimal::fromString(u"2.5"));
    EXPECT_EQ(ecf->GetComprovantesNaoFiscais()->Objects(1)->Contador, 4);
}

TEST_F(TabelasFiscNET, ProgrammingSendsTheEntryAndAddsItToALoadedList)
{
    duasAliquotas();
    ecf->CarregaAliquotas();
    device().Enviado.clear();
    // The printer answers with the code it gave the new rate, 2, and that rate is appended to the
    // list loaded above.
    ok("CodAliquotaProgramavel=2");
    ecf->ProgramaAliquota(kv::Decimal::fromString(u"7.5"), u's', QString());
    // The command asks for code -1 and sends AliquotaICMS=f for the lowercase 's'. The description
    // formats the rate with NumeroGeralECF, while PercentualAliquota uses a comma.
    EXPECT_EQ(comandos(), (QList<QByteArray>{"DefineAliquota;AliquotaICMS=f CodAliquotaProgramavel=-1 DescricaoAliquota=\"ISS: "
                                             + NumeroGeralECF(kv::Decimal::fromString(u"7.5")).toLatin1()
                                             + "%\" PercentualAliquota=7,5"}));
    ASSERT_EQ(ecf->GetAliquotas()->Count(), 3);
    EXPECT_EQ(ecf->GetAliquotas()->Objects(2)->Indice, "2");
    EXPECT_EQ(ecf->GetAliquotas()->Objects(2)->Tipo(), u'S');

    device().Enviado.clear();
    // One answer is queued for each of the three programming calls below.
    ok();
    ok();
    ok();
    QString descricao = QStringLiteral("CARTAO DE CREDITO PARCELADO");
    ecf->ProgramaFormaPagamento(descricao, true, QStringLiteral("x"));
    descricao = QStringLiteral("TROCO");
    ecf->ProgramaComprovanteNaoFiscal(descricao, QStringLiteral("-"), QStringLiteral("4"));
    ecf->ProgramaRelatoriosGerenciais(descricao, QStringLiteral("2"));
    // NomeMeioPagamento is cut to the first 16 characters, CARTAO DE CREDIT, while the description
    // is sent whole. The non-fiscal kind given as '-' becomes TipoNaoFiscal=f.
    EXPECT_EQ(comandos(),
              (QList<QByteArray>{"DefineMeioPagamento;DescricaoMeioPagamento=\"CARTAO DE CREDITO PARCELADO\" "
                                 "NomeMeioPagamento=\"CARTAO DE CREDIT\" PermiteVinculado=t",
                                 "DefineNaoFiscal;CodNaoFiscal=4 DescricaoNaoFiscal=\"TROCO\" NomeNaoFiscal=\"TROCO\" "
                                 "TipoNaoFiscal=f",
                                 "DefineGerencial;CodGerencial=2 DescricaoGerencial=\"TROCO\" NomeGerencial=\"TROCO\""}));
}

TEST_F(TabelasFiscNET, RateTextsBecomeThePrintersRateCodes)
{
    // Only code 5 is defined, at 12 %, so T05 can be matched against the loaded list.
    quando(cmdAliquota(5), {respostaFN(0, "CodAliquotaProgramavel=5 PercentualAliquota=12,00 AliquotaICMS=t")});
    ecf->CarregaAliquotas();
    struct Caso {
        QString entrada;
        QString saida;
    } casos[] = {{QStringLiteral("T05"), QStringLiteral("5")}, {QStringLiteral("FS1"), QStringLiteral("-11")},
                 {QStringLiteral("IS1"), QStringLiteral("-12")}, {QStringLiteral("NS1"), QStringLiteral("-13")},
                 {QStringLiteral("F1"), QStringLiteral("-2")},   {QStringLiteral("I1"), QStringLiteral("-3")},
                 {QStringLiteral("N1"), QStringLiteral("-4")}};
    // Each rate text is converted in place. T05 becomes the loaded code 5, and the letter forms
    // map to fixed negative codes, such as FS1 to -11 and F1 to -2.
    for (const Caso &c : casos) {
        QString a = c.entrada;
        ecf->AchaICMSAliquota(a);
        // Streaming the input names the case that failed.
        EXPECT_EQ(a, c.saida) << c.entrada.toStdString();
    }
    QString invalida = QStringLiteral("Tx");
    // A text that matches none of the forms raises an error that quotes it.
    EXPECT_EQ(erroFN([&] { ecf->AchaICMSAliquota(invalida); }), "Aliquota inválida: Tx");
}

// A reduction record: `campos` placed at their positions (from 1) in a
// text of `tamanho` zeros.
QByteArray registroRZ(int tamanho, std::initializer_list<std::pair<int, QByteArray>> campos)
{
    // Positions count from 1, and each value overwrites as many zeros as it has characters:
    // registroRZ(5, {{2, "ab"}}) gives 0ab00.
    QByteArray r(tamanho, '0');
    for (const auto &[pos, valor] : campos)
        r.replace(pos - 1, valor.size(), valor);
    return r;
}

TEST_F(TabelasFiscNET, TheReductionRecordInItsTwoLayouts)
{
    duasAliquotas();
    ecf->CarregaAliquotas();
    // SANGRIA is the only non-fiscal code, so layout B has one receipt kind to fill.
    impressora().Padrao = recusaFN(8012, "ErroCMDNaoFiscalIndefinido");
    quando("LeNaoFiscal;CodNaoFiscal=0", {respostaFN(0, "CodNaoFiscal=0 NomeNaoFiscal=\"SANGRIA\"")});
    ecf->CarregaComprovantesNaoFiscais();
    // Any register without its own answer is refused with 11000.
    impressora().Padrao = recusaFN(11000, "ErroRegistroInexistente");
    quando("LeInteiro;NomeInteiro=\"CRZ\"", {respostaFN(0, "ValorInteiro=12")});
    quando("LeInteiro;NomeInteiro=\"CRO\"", {respostaFN(0, "ValorInteiro=2")});

    // Layout A: 468 characters once trimmed; the record is read as received
    // (two leading blanks move every field). The cancellations do not
    // convert and are left out.
    const QByteArray a = "  " + registroRZ(468, {{1, "000000000000123456"},
                                                 {19, "XXXXXXXXXXXXXX"},
                                                 {33, "00000000000500"},
                                                 {61, "00000000000100"},
                                                 {75, "00000000010000"},
                                                 {153, "00000000001800"},
                                                 {167, "00000000000900"},
                                                 {449, "000321"},
                                                 {461, "140326"}});
    // The fields of layout A work out as follows. The 18 digits 123456 at 1 give a grand total of
    // 1234,56. The X field at 19 does not convert, so TotalCancelamentos stays Indefinido. The
    // values 500 at 33, 100 at 61 and 10000 at 75 give 5, 1 and 100. The rate totals at 153 and
    // 167 give 18 and 9. The 321 at 449 is the COO, and the six digits at 461 are the movement
    // date.
    quando("LeTexto;NomeTexto=\"DadosUltimaReducaoZ\"", {respostaFN(0, "ValorTexto=\"" + a + "\"")});
    // The returned text leaves TotalCancelamentos out because that field did not convert.
    const QString textoA = ecf->DadosUltimaReducaoZ();
    const TRURoECFDadosRZ &rz = ecf->DadosRZ;
    EXPECT_EQ(rz.NumCRZ, 12);
    EXPECT_EQ(rz.NumCRO, 2);
    EXPECT_EQ(rz.GrandeTotal, kv::Decimal::fromString(u"1234.56"));
    EXPECT_EQ(rz.TotalCancelamentos, TRURoECFDadosRZ::Indefinido);
    EXPECT_EQ(rz.TotalDescontos, kv::Decimal(5));
    EXPECT_EQ(rz.TotalAcrescimos, kv::Decimal(1));
    EXPECT_EQ(rz.VendaBruta, kv::Decimal(100));
    ASSERT_EQ(rz.TodasAliquotas().Count(), 2);
    EXPECT_EQ(rz.TodasAliquotas().Objects(0)->Total, kv::Decimal(18));
    EXPECT_EQ(rz.TodasAliquotas().Objects(1)->Total, kv::Decimal(9));
    EXPECT_EQ(rz.NumCOO, 321);
    EXPECT_EQ(rz.DataDoMovimento(), QDate(2026, 3, 14));
    EXPECT_EQ(rz.NaoFiscais.Count(), 0);
    EXPECT_FALSE(textoA.contains(QStringLiteral("TotalCancelamentos")));

    // Layout B of exactly 569 characters: rates by their index, receipt
    // kinds with counters, and no COO.
    const QByteArray b = registroRZ(569, {{113, "00000000002000"},
                                          {127, "00000000000700"},
                                          {407, "00000000004000"},
                                          {533, "0003"},
                                          {569, "9"}});
    // In layout B the rate totals sit at 113 and 127, giving 20 and 7. The SANGRIA total sits at
    // 407, giving 40, with its counter 0003 at 533. There is no COO field, so NumCOO is -1.
    quando("LeTexto;NomeTexto=\"DadosUltimaReducaoZ\"", {respostaFN(0, "ValorTexto=\"" + b + "\"")});
    ecf->DadosUltimaReducaoZ();
    EXPECT_EQ(rz.TodasAliquotas().Objects(0)->Total, kv::Decimal(20));
    EXPECT_EQ(rz.TodasAliquotas().Objects(1)->Total, kv::Decimal(7));
    ASSERT_EQ(rz.NaoFiscais.Count(), 1);
    EXPECT_EQ(rz.NaoFiscais.Objects(0)->Descricao, "SANGRIA");
    EXPECT_EQ(rz.NaoFiscais.Objects(0)->Total, kv::Decimal(40));
    EXPECT_EQ(rz.NaoFiscais.Objects(0)->Contador, 3);
    EXPECT_EQ(rz.NumCOO, -1);
}

} // namespace
} // namespace kv::test

// The SwedaSTX information registers against a scripted printer: what is
// asked once and taken from the cache, what is always asked, the state
// letters, and the tables built from the registers.

#include "ecf/swedastx/tests/ApoioSwedaSTX.h"

namespace kv::test {
namespace {

using RegistrosSTXFixture = FixtureSwedaSTX;

// One A4 answer serves three reads, so it is scripted once and exactly one request is expected.
// The remaining-reduction count here is 3681, which is 3693 less the CRZ of 12.
TEST_F(RegistrosSTXFixture, RegistersComeOnceFromTheCacheUntilAnotherCommand)
{
    //           CRO  CRZ  GNF   GRG   CCF   CFD   COO
    const QByteArray a4 = "0001001200000300000400000500000600123499";
    // Split by the heading above, the 40 characters are CRO 0001, CRZ 0012, five six-digit fields
    // from 000003 to 001234, and two more characters.
    responde("34|A4", a4);
    EXPECT_EQ(ecf->NumCupom(), "001234");
    EXPECT_EQ(ecf->NumCCF(), "000005");
    EXPECT_EQ(ecf->NumReducoesZRestantes(), "3681");
    // pedidos counts the requests for that register, so 1 means NumCupom, NumCCF and
    // NumReducoesZRestantes all read the same cached answer.
    EXPECT_EQ(pedidos("34|A4"), 1);

    // An information request keeps the cache; any other command empties it.
    responde("34|L2", "0007");
    // L2 is itself an information request, so answering it leaves the cached A4 in place and the
    // count below stays at 1.
    EXPECT_EQ(ecf->NumUltimoItem(), 7);
    EXPECT_EQ(ecf->NumCRZ(), "0012");
    EXPECT_EQ(pedidos("34|A4"), 1);
    responde("15", "", "15");
    // Command 15 is not an information request, so it empties the cache and the next CRZ read must
    // ask for A4 again.
    ecf->EnviaComando(QStringLiteral("15"));
    // This four-character answer ends before the CRZ field, so NumCRZ comes back empty and the
    // remaining count is 3693, as if the CRZ were zero.
    responde("34|A4", "0001");
    EXPECT_EQ(ecf->NumCRZ(), "");
    EXPECT_EQ(ecf->NumReducoesZRestantes(), "3693");
    EXPECT_EQ(pedidos("34|A4"), 2);

    // The clock is asked every time, and so is the state.
    responde("34|I8", "14/03/2026 09:08:07V");
    // DataHora and HorarioVerao each ask for I8, so two answers are scripted. The second has a
    // space after the time instead of V, and HorarioVerao reads false from it.
    responde("34|I8", "14/03/2026 09:08:09 ");
    EXPECT_EQ(ecf->DataHora(), QDateTime(QDate(2026, 3, 14), QTime(9, 8, 7)));
    EXPECT_FALSE(ecf->HorarioVerao());
    EXPECT_EQ(pedidos("34|I8"), 2);
    // Two bare state answers are scripted as well: one for RetornaInfoECF with an empty register
    // name and one for Estado.
    responde("34", st("AA"));
    responde("34", st("AA"));
    ecf->RetornaInfoECF(QString());
    EXPECT_EQ(ecf->Estado(), estLivre);
    // Every scripted answer was used, and I8 was never put in the cache.
    EXPECT_EQ(device().PassosRestantes(), 0);
    EXPECT_FALSE(ecf->Cache.Contem(QStringLiteral("I8")));
}

TEST_F(RegistrosSTXFixture, StateFromTheTwoLettersAndTheFlags)
{
    // Each case pairs one state answer with the state it must give. The AC cases differ only in
    // the extra value: 0x20 gives payment, 0x10 gives sale and none gives unknown. The bare
    // letters CA, too short, give unknown even though the full CA answer means a Z is required.
    const struct {
        QByteArray dados;
        TRURoECFEstado estado;
    } casos[] = {
        {st("AA"), estLivre},
        {st("AC", 0x20), estPagamento},
        {st("AC", 0x10), estVenda},
        {st("AC"), estDesconhecido},
        {st("AD"), estNaoFiscal},
        {st("AG"), estRelatorio},
        {st("AZ"), estDesconhecido},
        {st("BX"), estBloqueada},
        {st("CA"), estRequerZ},
        {"CA", estDesconhecido},  // too short
    };
    for (const auto &c : casos) {
        // One answer is scripted per case, since the state is asked every time and never cached.
        responde("34", c.dados);
        EXPECT_EQ(ecf->Estado(), c.estado) << c.dados.toHex().toStdString();
    }
    // A third value of 0x04 reads as an open drawer.
    responde("34", st("AA", 0, 0x04));
    EXPECT_TRUE(ecf->GavetaAberta());
    // After Desativar no answer is scripted, and the state is estNaoInicializada.
    ecf->Desativar();
    EXPECT_EQ(ecf->Estado(), estNaoInicializada);
}

TEST_F(RegistrosSTXFixture, DatesThatDoNotConvertRaise)
{
    // One A2 answer gives two values: the date and time of the last Z, and the movement date
    // 03/02/2026, which comes back at midnight.
    responde("34|A2", "01/02/2026 10:11:12  03/02/2026");
    EXPECT_EQ(ecf->DataHoraUltimaReducaoZ(), QDateTime(QDate(2026, 2, 1), QTime(10, 11, 12)));
    EXPECT_EQ(ecf->DataMovimento(), QDateTime(QDate(2026, 2, 3), QTime(0, 0)));
    // A day that is not digits raises EConvertError instead of giving an invalid date.
    responde("34|I8", "xx/03/2026 09:08:07");
    EXPECT_THROW(ecf->DataHora(), kv::EConvertError);
    // A day the month does not have raises in the same way.
    responde("34|I8", "31/02/2026 09:08:07");
    EXPECT_THROW(ecf->DataHora(), kv::EConvertError);
}

TEST_F(RegistrosSTXFixture, TablesFromTheirRegisters)
{
    // The three four-digit rates 1800, 1200 and 0700 read as 18.00, 12.00 and 7.00 with indices
    // T01 to T03. The trailing zero byte adds no entry.
    responde("34|D4", QByteArray("180012000700\0", 13));
    // E4 adds S01 at 5.00 after the T rates, so the table holds four entries and S01 has sequence
    // 4.
    responde("34|E4", "0500");
    ecf->CarregaAliquotas();
    ASSERT_EQ(ecf->GetAliquotas()->Count(), 4);
    const TRURoECFAliquota *s01 = ecf->GetAliquotas()->Objects(3);
    EXPECT_EQ(s01->Indice, "S01");
    EXPECT_EQ(s01->Sequencia, 4);
    EXPECT_EQ(s01->Aliquota, kv::Decimal(5));
    EXPECT_EQ(ecf->GetAliquotas()->Objects(1)->Indice, "T02");
    EXPECT_EQ(ecf->GetAliquotas()->Objects(1)->Aliquota, kv::Decimal(12));
    // Totals are 13-digit fields with two decimals. E2's 0000000000500 is 5.00 for S01, and D2's
    // first field, 0000000001000, is 10.00 for T01.
    responde("34|E2", "0000000000500");
    responde("34|D2", "000000000100000000000020000000000000300");
    ecf->LerTotaisAliquota();
    EXPECT_EQ(ecf->GetAliquotas()->Objects(0)->Total, kv::Decimal(10));
    EXPECT_EQ(ecf->GetAliquotas()->Objects(3)->Total, kv::Decimal(5));

    // A partial second slot is ignored.
    responde("34|B4", QByteArray("Dinheiro").leftJustified(21, ' ') + QByteArray("Cartao").leftJustified(20, ' '));
    responde("34|B2", "2");
    // The first slot is 21 characters. The 20 that follow are not a whole slot, so only Dinheiro
    // becomes a form, with index 01.
    ecf->CarregaFormasPagamento();
    ASSERT_EQ(ecf->GetFormasPagamento()->Count(), 1);
    EXPECT_EQ(ecf->GetFormasPagamento()->Objects(0)->Indice, "01");
    EXPECT_TRUE(ecf->GetFormasPagamento()->Objects(0)->PermiteVinculado);

    // The command carries the type letter and the rate with a comma and two decimals, so 18
    // becomes T18,00.
    responde("32|T18,00", "", "32");
    ecf->ProgramaAliquota(kv::Decimal(18), u'T', QString());
    responde("32|S05,00", "", "32");
    ecf->ProgramaAliquota(kv::Decimal(5), u'S', QString());
    // Every scripted answer was used.
    EXPECT_EQ(device().PassosRestantes(), 0);
}

TEST_F(RegistrosSTXFixture, NonFiscalReceiptsFromTheirSlots)
{
    // Each slot of C4 is 20 characters whose first is not part of the name;
    // a partial third slot is ignored.
    responde("34|C4", "+" + QByteArray("Recebimento").leftJustified(19, ' ') + "-" + QByteArray("Sangria").leftJustified(19, ' ')
                          + "+Vale");
    // Indices follow slot order (01, 02), and each description keeps its padding to 19 characters.
    ecf->CarregaComprovantesNaoFiscais();
    TRURoECFComprovantesNaoFiscais *cnf = ecf->GetComprovantesNaoFiscais();
    ASSERT_EQ(cnf->Count(), 2);
    EXPECT_EQ(cnf->Objects(0)->Indice, "01");
    EXPECT_EQ(cnf->Objects(0)->Descricao, QStringLiteral("Recebimento").leftJustified(19, u' '));
    EXPECT_EQ(cnf->Objects(1)->Indice, "02");
    EXPECT_EQ(cnf->Objects(1)->Descricao.trimmed(), "Sangria");

    // C2 gives one 13-digit total per receipt: 0000000001050 is 10.50, and 00000000002xx, which is
    // not a number, gives zero.
    responde("34|C2", "0000000001050" "00000000002xx");
    // C8 gives one four-digit counter per receipt: 0003 and 0004.
    responde("34|C8", "00030004");
    ecf->LerTotaisComprovanteNaoFiscal();
    EXPECT_EQ(cnf->Objects(0)->Total, kv::Decimal::fromString(u"10.50"));
    EXPECT_EQ(cnf->Objects(0)->Contador, 3);
    EXPECT_EQ(cnf->Objects(1)->Total, kv::Decimal());  // not a number
    EXPECT_EQ(cnf->Objects(1)->Contador, 4);

    // Type and description without a separator.
    responde("37|+Vale");
    QString descricao = QStringLiteral("Vale");
    // The command joins the type and the description with no separator, and the position 05 does
    // not appear in it.
    ecf->ProgramaComprovanteNaoFiscal(descricao, QStringLiteral("+"), QStringLiteral("05"));
    EXPECT_EQ(device().PassosRestantes(), 0);
}

TEST_F(RegistrosSTXFixture, NonTaxedTotalizersCountedByH8)
{
    const struct {
        QByteArray h8;
        const char *indices;
    } casos[] = {
        {"000000", ""},
        {"", "F1 I1 N1"},
        {"210101", "F1 F2 I1 FS1 NS1"},
        {"x2", "F1 I1 I2 N1"},  // a character that is no digit keeps the default
    };
    for (const auto &c : casos) {
        // The cache and the log are emptied for each case, so H8 is asked anew and the log holds
        // only that read.
        ecf->Cache.Limpa();
        componente.Chamadas.clear();
        responde("34|H8", c.h8);
        ecf->CarregaTotalizadoresNaoTributados();
        QStringList indices;
        TRURoECFTotalizadoresNaoTributados *lista = ecf->GetTotalizadoresNaoTributados();
        for (int i = 0; i < lista->Count(); ++i) {
            indices << lista->Objects(i)->Indice;
            // Three-character indices such as FS1 are of type S; all others are of type T.
            EXPECT_EQ(lista->Objects(i)->Tipo(), lista->Objects(i)->Indice.size() == 3 ? u'S' : u'T');
        }
        EXPECT_EQ(indices.join(u' '), QString::fromLatin1(c.indices)) << c.h8.constData();
        // H8 is read through the component, which names it in its log.
        EXPECT_EQ(componente.Chamadas, QStringList{QStringLiteral("Leitura RetornaInfoECF(H8)")});
    }

    // The six derived totals from the tails of D1 and E1; the totals read
    // once from the cache for all six.
    ecf->Cache.Limpa();
    responde("34|H8", "200100");
    const QByteArray cabeca(39, '0');
    responde("34|D1", "  " + cabeca + "0000000001000" "0000000000250" "0000000099999");
    // E1's tail, 0000000000100, is 1.00 and goes to the single FS totalizer.
    responde("34|E1", cabeca + "0000000000100");
    ecf->CarregaTotalizadoresNaoTributados();
    EXPECT_EQ(ecf->TotalSubstituicaoTributaria(), kv::Decimal::fromString(u"12.50"));
    EXPECT_EQ(ecf->TotalNaoTributado(), kv::Decimal());
    EXPECT_EQ(ecf->TotalIsencao(), kv::Decimal());
    EXPECT_EQ(ecf->TotalSubstituicaoTributariaISSQN(), kv::Decimal(1));
    EXPECT_EQ(ecf->TotalNaoTributadoISSQN(), kv::Decimal());
    EXPECT_EQ(ecf->TotalIsencaoISSQN(), kv::Decimal());
    // One D1 request served all six totals.
    EXPECT_EQ(pedidos("34|D1"), 1);
    EXPECT_EQ(device().PassosRestantes(), 0);
}

TEST_F(RegistrosSTXFixture, RateTextsWithATypeLetterLookUpTheIndex)
{
    // The five T rates 18, 12, 7, 25 and 3 become T01 to T05, and E4 adds S01 at 5 and S02 at 2.
    responde("34|D4", "18001200070025000300");
    responde("34|E4", "05000200");
    ecf->CarregaAliquotas();
    // A lone digit is padded (T5 becomes T05), the letter may be lower case, and text with no
    // letter, such as 18, is matched by rate to T01.
    const struct {
        const char *texto;
        const char *indice;
    } casos[] = {{"T5", "T05"}, {"t05", "T05"}, {"T05", "T05"}, {"s2", "S02"}, {"18", "T01"}, {"S1", "S01"}};
    for (const auto &c : casos) {
        QString texto = QString::fromLatin1(c.texto);
        const TRURoECFAliquota *a = ecf->AchaICMSAliquota(texto);
        ASSERT_NE(a, nullptr) << c.texto;
        EXPECT_EQ(a->Indice, QString::fromLatin1(c.indice)) << c.texto;
    }
    // An index the table does not hold is not found.
    QString inexistente = QStringLiteral("T9");
    EXPECT_EQ(ecf->AchaICMSAliquota(inexistente), nullptr);
}

TEST_F(RegistrosSTXFixture, FlagsAndTheDetailMemorySerial)
{
    // H2 of the activation allows ISS; the cheque is always ready.
    EXPECT_TRUE(ecf->PermiteISSQN());
    EXPECT_TRUE(ecf->ChequePosicionado());
    // The first two characters are the user, 01; the next twenty are the serial, with trailing
    // spaces dropped.
    responde("34|I32", "01SW031300000000099999  ");
    EXPECT_EQ(ecf->NumSerieMFD(), "SW031300000000099999");
    EXPECT_EQ(ecf->UsuarioAtual(), "01");
    // Without a detail memory nothing is asked.
    ecf->MFD = false;
    // With MFD false the serial is empty and I32 is not asked, so the count stays at the single
    // request above.
    EXPECT_EQ(ecf->NumSerieMFD(), "");
    EXPECT_EQ(pedidos("34|I32"), 1);
}

// The reduction data after the answer's 16 characters of head: seven of
// them are the data's own first characters.
QByteArray reducaoZ()
{
    QByteArray z(361, ' ');
    // Positions are 1-based, so each text is written at posicao - 1.
    const auto poe = [&z](int posicao, const QByteArray &texto) { z.replace(posicao - 1, texto.size(), texto); };
    poe(51, "SW031300000000012345");
    poe(73, "001");
    poe(76, "SW031300000000099999");
    poe(168, "0042");
    poe(172, "31/02/2026 23:10:00");  // not a date: 0
    poe(193, "001234");
    poe(199, "14/03/2026");
    poe(210, "001200");
    poe(216, "0003");
    poe(272, "000000000000123456");
    poe(344, "000000000000001500");
    // Each labelled total is a five-character name padded with spaces plus an 18-digit value
    // padded with zeros, appended after the fixed 361 characters.
    const auto rotulo = [&z](const QByteArray &nome, const QByteArray &valor) {
        z += nome.leftJustified(5, ' ') + valor.rightJustified(18, '0');
    };
    rotulo("T1800", "10000");
    rotulo("T1200", "2550");
    rotulo("GT", "99900000");
    rotulo("VB", "123456");
    rotulo("F1", "1000");
    rotulo("F2", "0250");
    rotulo("FS1", "0100");
    return "1234567" + z;
}

TEST_F(RegistrosSTXFixture, LastReductionFromTheReductionData)
{
    responde("34|D4", "18001200");
    responde("34|E4", "0500");
    ecf->CarregaAliquotas();
    responde("34|I8", "14/03/2026 09:08:07");
    responde("34|I32", "01SW031300000000099999");
    responde("65|9999", reducaoZ());
    const QString texto = ecf->DadosUltimaReducaoZ();
    EXPECT_FALSE(texto.isEmpty());
    const TRURoECFDadosRZ &rz = ecf->DadosRZ;
    // The serial comes from position 51 of the data, not from the I32 answer, and keeps two
    // trailing spaces.
    EXPECT_EQ(rz.NumSerie, "SW031300000000012345  ");
    EXPECT_EQ(rz.NumECF, "001");
    EXPECT_EQ(rz.NumCRZ, 42);
    // The impossible date at position 172 leaves an invalid value instead of raising, as DataHora
    // does.
    EXPECT_FALSE(rz.DataHoraEmissao.isValid());
    EXPECT_EQ(rz.NumCOO, 1234);
    EXPECT_EQ(rz.DataDoMovimento(), QDate(2026, 3, 14));
    EXPECT_EQ(rz.NumCOOInicial, "001200");
    EXPECT_EQ(rz.NumCRO, 3);
    // Value fields have two decimals: 123456 is 1234.56 and 1500 is 15.00.
    EXPECT_EQ(rz.VendaLiquida, kv::Decimal::fromString(u"1234.56"));
    EXPECT_EQ(rz.TotalNaoFiscal, kv::Decimal(15));
    // There is one entry per rate in the table; the T1800 and T1200 labels give 100.00 and 25.50.
    ASSERT_EQ(rz.TodasAliquotas().Count(), 3);
    EXPECT_EQ(rz.TodasAliquotas().Objects(0)->Total, kv::Decimal(100));
    EXPECT_EQ(rz.TodasAliquotas().Objects(1)->Total, kv::Decimal::fromString(u"25.50"));
    EXPECT_EQ(rz.TodasAliquotas().Objects(2)->Total, kv::Decimal());  // S0500 is not in the data
    EXPECT_EQ(rz.GrandeTotal, kv::Decimal(999000));
    // F1 at 1000 plus F2 at 0250 is 10.00 + 2.50 = 12.50, and FS1 at 0100 is 1.00.
    EXPECT_EQ(rz.TotalSubstituicaoTributaria, kv::Decimal::fromString(u"12.50"));
    EXPECT_EQ(rz.TotalSubstituicaoTributariaISSQN, kv::Decimal(1));
    EXPECT_EQ(rz.TotalIsencao, kv::Decimal());

    // NumCOOInicial asks 65 with 0000 and reads 001200 from position 210.
    responde("65|0000", reducaoZ());
    EXPECT_EQ(ecf->NumCOOInicial(), "001200");
    EXPECT_EQ(device().PassosRestantes(), 0);
}

} // namespace
} // namespace kv::test

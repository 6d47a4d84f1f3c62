// The printer's table records: their text form written and read back, the
// kind writers, the one-byte position, the consumer and the footer.
#include "ecf/base/ExcecoesECF.h"
#include "ecf/base/RegistrosECF.h"
#include "platform/util/BaseException.h"
#include "platform/util/Datas.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Builds a kv::Decimal from text written with a dot as the decimal separator. The records' own
// text uses a comma instead, as the expected strings below show.
kv::Decimal dec(const char *texto)
{
    return kv::Decimal::fromString(QString::fromLatin1(texto));
}

// Each record kind is written to text, read into a fresh record and written again. Equal text on
// both ends shows that every field read back.
TEST(RegistrosECFTest, EachRecordsTextReadsBackIntoTheSameRecord)
{
    TRURoECFAliquota a;
    a.Sequencia = 1;
    a.Indice = QStringLiteral("03");
    a.Aliquota = dec("18");
    a.Total = dec("100.5");
    // Fields are joined by '|' and decimals print with a comma, so 100.5 becomes "100,5". The
    // fourth field is T on a rate whose kind was never set.
    EXPECT_EQ(a.AsString(), QStringLiteral("1|03|18|T|100,5|"));
    TRURoECFAliquota b;
    b.SetAsString(a.AsString());
    EXPECT_EQ(b.AsString(), a.AsString());
    EXPECT_EQ(b.Aliquota, dec("18"));
    EXPECT_EQ(b.Total, dec("100.5"));
    // The total goes with two decimals, halves to even.
    a.Total = dec("2.345");
    a.Aliquota = dec("7.5");
    a.SetTipo(u'S');
    // The total 2.345 becomes 2,34, because 4 is even and the half goes down. The rate 7.5 prints
    // as 7,5 without rounding, and SetTipo('S') puts S in the fourth field.
    EXPECT_EQ(a.AsString(), QStringLiteral("1|03|7,5|S|2,34|"));

    TRURoECFFormaPagamento f;
    f.Indice = QStringLiteral("01");
    f.Descricao = QStringLiteral("DINHEIRO");
    f.PermiteVinculado = false;
    f.Total = dec("1234.5");
    f.Data = QDateTime(QDate(2026, 3, 15), QTime(9, 8, 7));
    f.Complemento = QStringLiteral("troco");
    // False is written as 0. The date is written as day/month/year followed by
    // hours:minutes:seconds.
    EXPECT_EQ(f.AsString(), QStringLiteral("01|DINHEIRO|0|1234,5|15/03/2026 09:08:07|troco|"));
    TRURoECFFormaPagamento g;
    g.SetAsString(f.AsString());
    EXPECT_EQ(g.AsString(), f.AsString());
    // An empty complement still makes six fields.
    f.Complemento.clear();
    g.SetAsString(f.AsString());
    EXPECT_EQ(g.Complemento, QString());
    // The date still reads back, so the empty last field neither shifts nor drops the fields
    // before it.
    EXPECT_EQ(g.Data, f.Data);

    TRURoECFRelatorioGerencial r;
    r.Indice = QStringLiteral("02");
    r.Descricao = QStringLiteral("TEF");
    r.Contador = 7;
    // This record has three fields and, unlike the others, no trailing '|'.
    EXPECT_EQ(r.AsString(), QStringLiteral("02|TEF|7"));
    TRURoECFRelatorioGerencial r2;
    r2.SetAsString(r.AsString());
    EXPECT_EQ(r2.AsString(), r.AsString());

    TRURoECFComprovanteNaoFiscal c;
    c.Indice = QStringLiteral("05");
    c.Descricao = QStringLiteral("SANGRIA");
    c.FormaPagamento = QStringLiteral("01");
    c.Total = dec("50");
    c.Contador = 3;
    // The third field is never set in this test, yet it is written as -1.
    EXPECT_EQ(c.AsString(), QStringLiteral("05|SANGRIA|-1|01|50|3|"));
    TRURoECFComprovanteNaoFiscal c2;
    c2.SetAsString(c.AsString());
    EXPECT_EQ(c2.AsString(), c.AsString());
}

TEST(RegistrosECFTest, TooFewFieldsChangeNothingAndABadNumberStopsAfterTheFieldsBeforeIt)
{
    TRURoECFAliquota a;
    a.Indice = QStringLiteral("01");
    // This text has fewer fields than the record, so it is ignored whole and Indice keeps "01".
    a.SetAsString(QStringLiteral("2|02|12|T|"));  // four fields
    EXPECT_EQ(a.Indice, QStringLiteral("01"));
    // Fields are assigned in order until one fails to convert. Sequencia and Indice are already
    // taken from this text when "doze" in the rate field throws, and the rate keeps its default.
    EXPECT_THROW(a.SetAsString(QStringLiteral("2|02|doze|T|0|")), kv::EConvertError);
    EXPECT_EQ(a.Sequencia, 2);
    EXPECT_EQ(a.Indice, QStringLiteral("02"));
    EXPECT_EQ(a.Aliquota, kv::Decimal());

    TRURoECFRelatorioGerencial r;
    // Only two of the three fields are present, so nothing changes and Indice stays empty.
    r.SetAsString(QStringLiteral("01|X"));
    EXPECT_EQ(r.Indice, QString());
    TRURoECFFormaPagamento f;
    // Non-numeric text in the field written as 0 above throws EConvertError, just as a bad decimal
    // does.
    EXPECT_THROW(f.SetAsString(QStringLiteral("01|D|talvez|0|15/03/2026 00:00:00||")), kv::EConvertError);
}

// Each case gives an input and what a rate and an untaxed totalizer hold afterwards, where null
// means the writer throws. For example, 't' and ' ' become T on a rate but are refused by a
// totalizer, and 'X' is refused by both.
TEST(RegistrosECFTest, KindWritersAcceptAndRefuseAndARefusedKindKeepsThePrevious)
{
    // Both record kinds throw this same message, and it names TRURoECFAliquota even for the
    // totalizer.
    const QString erro = QStringLiteral("Valores válidos para TRURoECFAliquota.Tipo: \"T\" - ICMS ou \"S\" - ISS");
    struct Caso {
        QChar entrada;
        QChar aliquota;      // null: refused
        QChar totalizador;  // null: refused
    } casos[] = {
        {u't', u'T', QChar()}, {u' ', u'T', QChar()}, {u's', u'S', QChar()},
        {u'T', u'T', u'T'},     {u'S', u'S', u'S'},   {u'X', QChar(), QChar()},
    };
    for (const Caso &c : casos) {
        TRURoECFAliquota a;
        // Both records start at S rather than T. That way a refused input shows S left in place,
        // not a default.
        a.SetTipo(u'S');
        TRURoECFTotalizadorNaoTributado t;
        t.SetTipo(u'S');
        try {
            a.SetTipo(c.entrada);
            EXPECT_EQ(a.Tipo(), c.aliquota) << QString(c.entrada).toStdString();
        } catch (const ERURoECFErro &e) {
            EXPECT_TRUE(c.aliquota.isNull()) << QString(c.entrada).toStdString();
            EXPECT_EQ(e.message(), erro);
            EXPECT_EQ(a.Tipo(), u'S');
        }
        try {
            t.SetTipo(c.entrada);
            EXPECT_EQ(t.Tipo(), c.totalizador) << QString(c.entrada).toStdString();
        } catch (const ERURoECFErro &e) {
            EXPECT_TRUE(c.totalizador.isNull()) << QString(c.entrada).toStdString();
            EXPECT_EQ(e.message(), erro);
            EXPECT_EQ(t.Tipo(), u'S');
        }
    }
}

TEST(RegistrosECFTest, ThePositionOfARateIsOneByteAndWrapsAfter255)
{
    TRURoECFAliquotas lista;
    for (int i = 0; i < 256; ++i)
        lista.Add(new TRURoECFAliquota);
    // Add numbers each rate by its position plus one, kept in one byte. Index 254 gets 255, and
    // index 255 would get 256, which wraps to 0.
    EXPECT_EQ(lista.Objects(0)->Sequencia, 1);
    EXPECT_EQ(lista.Objects(254)->Sequencia, 255);
    EXPECT_EQ(lista.Objects(255)->Sequencia, 0);
    // Deleting one rate takes the count from 256 to 255.
    lista.Delete(0);
    EXPECT_EQ(lista.Count(), 255);

    TRURoECFTotalizadoresNaoTributados totalizadores;
    // New() creates the totalizer and adds it to the list in one call, with kind T and a zero
    // total.
    TRURoECFTotalizadorNaoTributado *t = totalizadores.New();
    EXPECT_EQ(totalizadores.Count(), 1);
    EXPECT_EQ(t->Tipo(), u'T');
    EXPECT_EQ(t->Total, kv::Decimal());

    TRURoECFComprovantesNaoFiscais cnf;
    cnf.Add(new TRURoECFComprovanteNaoFiscal);
    auto *novo = new TRURoECFComprovanteNaoFiscal;
    novo->Descricao = QStringLiteral("SUPRIMENTO");
    // SetObjects replaces the record at a position, and the replacement reads back at index 0.
    cnf.SetObjects(0, novo);
    EXPECT_EQ(cnf.Objects(0)->Descricao, QStringLiteral("SUPRIMENTO"));
}

TEST(RegistrosECFTest, TheConsumerIsCheckedTrimmedAndStaysToSendUntilADriverSendsIt)
{
    TRURoECFConsumidor c;
    EXPECT_FALSE(c.Atribuido());
    EXPECT_TRUE(c.Enviado());  // nothing recorded, nothing to send
    try {
        // A document that is blank once trimmed counts as missing.
        c.AtribuiConsumidor(QStringLiteral("  "), QStringLiteral("Ana"), QString());
        ADD_FAILURE() << "accepted a consumer without document";
    } catch (const ERURoECFErro &e) {
        EXPECT_EQ(e.message(), QStringLiteral("CPF/CNPJ Não informado"));
    }
    try {
        // An address without a name throws. Neither refused call leaves the consumer assigned.
        c.AtribuiConsumidor(QStringLiteral("123"), QString(), QStringLiteral("Rua A"));
        ADD_FAILURE() << "accepted an address without a name";
    } catch (const ERURoECFErro &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Para informar o Endereço é necessário informar o Nome"));
    }
    EXPECT_FALSE(c.Atribuido());

    // The surrounding spaces are trimmed, and a new assignment is marked as not yet sent.
    c.AtribuiConsumidor(QStringLiteral(" 123.456.789-09 "), QString(), QString());
    EXPECT_TRUE(c.Atribuido());
    EXPECT_EQ(c.Documento(), QStringLiteral("123.456.789-09"));
    EXPECT_FALSE(c.Enviado());
    c.SetEnviado(true);
    EXPECT_TRUE(c.Enviado());
    // Assigning again clears the sent mark set just before, and it trims the name and address as
    // well.
    c.AtribuiConsumidor(QStringLiteral("1"), QStringLiteral(" Ana "), QStringLiteral(" Rua A "));
    EXPECT_EQ(c.Nome(), QStringLiteral("Ana"));
    EXPECT_EQ(c.Endereco(), QStringLiteral("Rua A"));
    EXPECT_FALSE(c.Enviado());
    // Zera returns the consumer to the empty state: unassigned and, with nothing to send, sent.
    c.Zera();
    EXPECT_FALSE(c.Atribuido());
    EXPECT_TRUE(c.Enviado());
}

TEST(RegistrosECFTest, TheFooterDropsTheMd5LabelAndItsClearKeepsTheShopSettings)
{
    // In each case the "md5" label is dropped whatever its case, with or without a hyphen, along
    // with a colon right after it. A space after the colon stays, as " ABC" shows, and a value
    // without the label is kept whole.
    struct Caso {
        QString valor;
        QString guardado;
    } casos[] = {
        {"md5: ABC", " ABC"}, {"MD-5:XYZ", "XYZ"}, {"Md5abc", "abc"}, {"0123456789", "0123456789"},
    };
    for (const Caso &c : casos) {
        TRURoECFRodape r;
        r.SetMD5(c.valor);
        EXPECT_EQ(r.MD5(), c.guardado) << c.valor.toStdString();
    }
    TRURoECFRodape r;
    r.SetMD5(QStringLiteral("MD5:X"));
    r.SetMD5(QStringLiteral("MD5:X"));  // the same value again changes nothing
    EXPECT_EQ(r.MD5(), QStringLiteral("X"));

    r.Dav = r.DavFarm = r.DavOs = r.PreVenda = r.NF = QStringLiteral("1");
    r.Placa = QStringLiteral("ABC1D23");
    r.MinasLegal = true;
    r.Restaurante.Imprimir = true;
    r.Restaurante.COO = 9;
    r.Restaurante.Mesa = QStringLiteral("12");
    r.NotaLegalDF.ValorICMS = 3;
    r.NotaLegalDF.Imprimir = true;
    r.Imposto.ValorAproximado = 5;
    r.Imposto.Fonte = QStringLiteral("IBPT");
    r.Imposto.Texto = QStringLiteral("Tributos");
    r.Imposto.ModoCompacto = true;
    // Zera clears the DAV, pre-sale and invoice numbers, the restaurant's flag and COO, the Nota
    // Legal ICMS value, and the tax value, source and compact mode.
    r.Zera();
    // Joining the five texts checks that every one of them is empty in a single comparison.
    EXPECT_EQ(r.Dav + r.DavFarm + r.DavOs + r.PreVenda + r.NF, QString());
    EXPECT_FALSE(r.Restaurante.Imprimir);
    EXPECT_EQ(r.Restaurante.COO, 0);
    EXPECT_EQ(r.NotaLegalDF.ValorICMS, kv::Decimal());
    EXPECT_EQ(r.Imposto.ValorAproximado, kv::Decimal());
    EXPECT_EQ(r.Imposto.Fonte, QString());
    EXPECT_FALSE(r.Imposto.ModoCompacto);
    // The shop's settings stay.
    EXPECT_EQ(r.MD5(), QStringLiteral("X"));
    EXPECT_EQ(r.Placa, QStringLiteral("ABC1D23"));
    EXPECT_TRUE(r.MinasLegal);
    EXPECT_EQ(r.Restaurante.Mesa, QStringLiteral("12"));
    EXPECT_TRUE(r.NotaLegalDF.Imprimir);
    EXPECT_EQ(r.Imposto.Texto, QStringLiteral("Tributos"));
}

} // namespace

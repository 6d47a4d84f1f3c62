/*
 * Prints invoice and duplicate forms in four layouts, and promissory notes, for the rows of a
 * screen's dataset, optionally only those marked "X". Each entry point wraps the output, the
 * destination and the dataset in a Documentos object. Percorre then moves the dataset cursor row
 * by row and calls the chosen layout, whose field helpers read the current row. Configura sends a
 * layout's set-up bytes once per call and only on a printer, so the first printed row decides
 * them. Tipo1, Tipo2 and Tipo3 fill pre-printed forms with fixed blank-line counts, while Tipo0
 * and the promissory note draw their own boxes.
 */
#include "printing/EventosDuplicata.h"

#include "core/CabecalhoEmpresa.h"
#include "core/Documentos.h"
#include "core/Extenso.h"
#include "core/RotinasTexto.h"
#include "core/SaidaImpressao.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/db/Decimal.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "printing/TextoImpressao.h"

#include <QLocale>

#include <algorithm>
#include <functional>

namespace kv {

namespace {

const QString ESC_G = QStringLiteral("\x1bG");  // double strike on
const QString ESC_H = QStringLiteral("\x1bH");  // and off
// Put before each amount-in-words line of Tipo3.
const QString NAK = QStringLiteral("\x15");


// One call over the rows of the screen's dataset.
class Documentos
{
public:
    // The output is held by reference and the dataset by pointer, so both must outlive this
    // object.
    Documentos(SaidaImpressao &saida, const QString &impressora, TDataSet *dados)
        : m_saida(saida), m_impressora(impressora), m_dados(dados)
    {
    }

    // The cursor starts at First and ends past the last row. An empty colunaMarca prints every
    // row; otherwise only rows whose column reads exactly "X" are printed.
    void Percorre(const QString &colunaMarca, const std::function<void()> &imprime)
    {
        for (m_dados->First(); !m_dados->Eof(); m_dados->Next()) {
            if (!colunaMarca.isEmpty() && m_dados->FieldByName(colunaMarca)->AsString() != QLatin1String("X"))
                continue;
            imprime();
        }
    }

    // The set-up bytes before the first document of the call, on a printer.
    void Configura(const QList<QByteArray> &sequencias)
    {
        // After the first call sends its bytes, later documents of the same call skip this; a file
        // destination never receives them.
        if (m_configurado || m_impressora == DestinoArquivo)
            return;
        for (const QByteArray &s : sequencias)
            m_saida.Escreve(s);
        m_configurado = true;
    }

    // Each helper reads the dataset's current row by column name, so the layouts must run inside
    // Percorre.
    QString s(const char *campo) const { return m_dados->FieldByName(QString::fromLatin1(campo))->AsString(); }
    Decimal v(const char *campo) const { return m_dados->FieldByName(QString::fromLatin1(campo))->AsDecimal(); }
    QString data(const char *campo, const char *mascara) const
    {
        return m_dados->FieldByName(QString::fromLatin1(campo))->AsDateTime().toString(QString::fromLatin1(mascara));
    }
    void linha(const QString &t) { m_saida.ImprimeLinha(t); }
    // Zero or a negative count prints nothing, which matters when continuaExtenso takes every free
    // line.
    void vazias(int n)
    {
        for (int i = 0; i < n; ++i)
            linha(QString());
    }
    void avanca() { m_saida.AvancaPagina(); }
    // The lines of the amount in words from `impressas` on, each through
    // `escreve`, over at most `livres` blank lines of the form; the lines
    // taken. More than that refuses the print.
    static int continuaExtenso(const QStringList &extenso, int impressas, int livres,
                               const std::function<void(const QString &)> &escreve)
    {
        const int resto = std::max(0, static_cast<int>(extenso.size()) - impressas);
        if (resto > livres)
            RecusaEstouro(QStringLiteral("Valor por extenso"));
        for (int i = impressas; i < extenso.size(); ++i)
            escreve(extenso[i]);
        return resto;
    }
    bool impressora() const { return m_impressora != DestinoArquivo; }

    // Their order matches the table in DuplicatasMarcadas: tipo 0 to 3.
    void Tipo0();
    void Tipo1();
    void Tipo2();
    void Tipo3();
    void Promissoria();

private:
    SaidaImpressao &m_saida;
    QString m_impressora;
    TDataSet *m_dados;
    bool m_configurado = false;
};

void Documentos::Tipo0()
{
    // Tipo0 draws its own boxed form from the company's partner row and the current dataset row.
    Configura({QByteArray("\x1bx\x00", 3), QByteArray("\x1b!\x01"), QByteArray("\x1b\x0f"), QByteArray("\x1b\x30"),
               QByteArray("\x1b\x43\x2c"), QByteArray("\x1bO")});
    // Columns by position: 0 parcod, 1 pardes, 2 parfan, 3 parfone, 4 parcnpjcpf, 5 parierg, 6
    // parrua, 7 parbai, 8 mundes, 9 munufsigla, 10 parcel; C(i) gives an empty string past the
    // end.
    const QVariantList emp =
        RetornaValor(QStringLiteral("select parcod,pardes,parfan,parfone,parcnpjcpf,parierg,parrua,parbai,mundes,munufsigla,"
                                    "parcel from par join mun on parmuncod = muncod where parcod =:0"),
                     CodigoEmpresa)
            .toList();
    const auto C = [&emp](int i) { return emp.value(i).toString(); };
    const QString b3(3, u' ');
    const QString brancos59(59, u' ');
    // The box is 3 blanks, a border, 131 inner columns and a border: 136 columns, the same as the
    // top rule of 3 blanks and 133 dashes.
    const QString divisao = b3 + u'|' + Replica(u'-', 131) + u'|';
    const QString vazia = b3 + u'|' + QString(131, u' ') + u'|';
    linha(b3 + Replica(u'-', 133));
    // The left cell takes 59 columns after "| ", the right cell 70: 3 + 2 + 59 + 1 + 70 + 1 = 136.
    linha(b3 + QStringLiteral("| ") + ESC_G + Corta(C(1), 59) + ESC_H + u'|' + Corta(C(6), 70, u'c') + u'|');
    linha(b3 + QStringLiteral("| ") + ESC_G + Corta(C(2), 59) + ESC_H + u'|'
          + Corta(C(7) + QStringLiteral(" - ") + C(8) + QStringLiteral(" - ") + C(9), 70, u'c') + u'|');
    linha(b3 + QStringLiteral("| ") + Preenche(QStringLiteral("Fones: ") + C(3) + u'/' + C(10), 59) + u'|' + Replica(u'-', 70) + u'|');
    linha(b3 + QStringLiteral("| ") + brancos59 + QStringLiteral("| ")
          + Corta(QStringLiteral("CNPJ: ") + FormataCNPJCPF(C(4)), 69) + u'|');
    linha(b3 + QStringLiteral("| ") + brancos59 + QStringLiteral("| ") + Corta(QStringLiteral("Insc. Est.:") + C(5), 69) + u'|');
    linha(b3 + QStringLiteral("| ") + brancos59 + u'|' + Replica(u'-', 70) + u'|');
    linha(b3 + QStringLiteral("| ") + brancos59 + QStringLiteral("| ")
          + Corta(QStringLiteral("Data de Emissao: ") + data("dlan", "dd/MM/yy"), 69, u'c') + u'|');
    linha(divisao);
    linha(b3 + QStringLiteral("| ") + Preenche(QStringLiteral("FATURA"), 41, u'c') + u'|' + Preenche(QStringLiteral("DUPLICATA"), 41, u'c') + u'|'
          + QString(20, u' ') + u'|' + QString(25, u' ') + u'|');
    linha(b3 + u'|' + Replica(u'-', 42) + u'|' + Replica(u'-', 41) + u'|' + Preenche(QStringLiteral("VENCIMENTO"), 20, u'c') + u'|'
          + QString(25, u' ') + u'|');
    linha(b3 + QStringLiteral("| ") + Preenche(QStringLiteral("VALOR R$"), 20) + u'|' + Preenche(QStringLiteral("NUMERO"), 20) + u'|'
          + Preenche(QStringLiteral("VALOR R$"), 20) + u'|' + Preenche(QStringLiteral("NUM. DE ORDEM"), 20) + u'|' + QString(20, u' ')
          + u'|' + QString(25, u' ') + u'|');
    linha(b3 + u'|' + Replica(u'-', 21) + u'|' + Replica(u'-', 20) + u'|' + Replica(u'-', 20) + u'|' + Replica(u'-', 20) + u'|'
          + Replica(u'-', 20) + u'|' + QString(25, u' ') + u'|');
    // The five 20-column cells hold the invoice total, the invoice number, the instalment value,
    // the instalment code and the due date: 2 + 5 × 21 + 25 + 1 = 133 after the 3 blanks.
    QString valores = b3 + QStringLiteral("| ");
    for (const QString &valor : {FormataValor(v("nfvc")), s("nfnum"), FormataValor(v("valor")), s("cod_parcela"),
                                 data("dvenc", "dd/MM/yy")})
        valores += ESC_G + Figura(valor, 20, u'c', QStringLiteral("Valor")).Texto() + ESC_H + u'|';
    linha(valores + QString(25, u' ') + u'|');
    linha(divisao);
    linha(vazia);
    linha(b3 + QStringLiteral("| Nome do Sacado: ") + Corta(s("pardes"), 114) + u'|');
    linha(b3 + QStringLiteral("| Endereco: ") + Corta(s("cliruacob") + u' ' + s("clibaicob"), 83) + QStringLiteral(" Fone: ")
          + Corta(s("clifonecob"), 30) + u'|');
    linha(b3 + QStringLiteral("| Municipio: ") + Corta(s("mundes") + u' ' + s("munufsigla"), 83) + QStringLiteral("CEP: ")
          + Corta(s("clicepcob"), 31) + u'|');
    linha(b3 + QStringLiteral("| CNPJ(MF) CPF: ") + Corta(s("parcnpjcpf"), 79) + QStringLiteral(" Inscr. Est.: ")
          + Corta(s("parierg"), 23) + u'|');
    linha(vazia);
    linha(divisao);
    linha(b3 + QStringLiteral("| ") + Corta(QStringLiteral("VALOR POR EXTENSO:"), 130) + u'|');
    linha(b3 + QStringLiteral("| ") + Corta(RemoveAcentos(ValorPorExtenso(true, v("valor"))), 130) + u'|');
    linha(divisao);
    linha(b3 + QStringLiteral("| ")
          + Corta(QStringLiteral("Reconheco(emos) a exatidao dessa FATURA DE VENDA MERCANTIL, na importancia acima que "
                                 "pagarei(emos) a"),
                  130)
          + u'|');
    // The payee named in the acceptance text is the company (C(1), pardes).
    linha(b3 + QStringLiteral("| ") + Preenche(C(1) + QStringLiteral(", ou a sua ordem no endereco e vencimento acima indicados."), 130)
          + u'|');
    linha(vazia);
    linha(vazia);
    linha(b3 + QStringLiteral("| ")
          + Preenche(QStringLiteral("Em: ______/______/______                                                          "
                               "_______________________________"),
                130)
          + u'|');
    linha(b3 + QStringLiteral("| ")
          + Preenche(QStringLiteral("       Data do Aceite                                                                   "
                               "Assinatura do Sacado   "),
                130)
          + u'|');
    linha(b3 + Replica(u'-', 133));
    // The form feed belongs to the form: it is kept in a file too.
    avanca();
}

void Documentos::Tipo1()
{
    // Tipo1 fills a pre-printed form: the blank-line counts place each value on its field, 39
    // lines in all before the form feed, and changing one shifts every field below it.
    Configura({QByteArray("\x1bx\x00", 3), QByteArray("\x1b!\x01"), QByteArray("\x1b\x0f"), QByteArray("\x1b\x30"),
               QByteArray("\x1b\x43\x30"), QByteArray("\x1bO")});
    vazias(7);
    linha(Preenche(data("dlan", "dd/MM/yy"), 115, u'd'));
    vazias(4);
    // The document number and value appear twice, once for the invoice and once for the duplicate
    // field.
    linha(Preenche(s("documento"), 38) + Preenche(FormataValor(v("valor")), 23) + Preenche(s("documento"), 23)
          + Preenche(FormataValor(v("valor")), 32) + Preenche(data("dvenc", "dd/MM/yy"), 27));
    vazias(6);
    linha(QString(42, u' ') + Preenche(s("pardes"), 60));
    vazias(1);
    linha(QString(42, u' ') + Preenche(s("cliruacob") + s("clibaicob"), 94) + Preenche(s("clifonecob"), 15));
    vazias(1);
    linha(QString(42, u' ') + Preenche(s("mundes"), 77) + Preenche(s("munufsigla"), 27) + Preenche(s("clicepcob"), 10));
    vazias(1);
    linha(QString(50, u' ') + Preenche(s("locdes"), 42));
    vazias(1);
    linha(QString(53, u' ') + Preenche(FormataCNPJCPF(s("parcnpjcpf")), 75) + Preenche(s("parierg"), 20));
    vazias(1);
    // The amount in words goes upper case into a single 100-column field, with no wrapping.
    linha(QString(45, u' ') + Preenche(ValorPorExtenso(true, v("valor")).toUpper(), 100));
    vazias(9);
    avanca();
}

void Documentos::Tipo2()
{
    Configura({QByteArray("\x1bx\x00", 3), QByteArray("\x1bP"), QByteArray("\x1b\x0f"), QByteArray("\x1b\x30"),
               QByteArray("\x1b\x39"), QByteArray("\x1b\x43\x30"), QByteArray("\x1bJ\x06")});
    // The amount in words is broken into lines of 47 columns.
    const QStringList extenso = QuebraTexto(ValorPorExtenso(true, v("valor")), 47, true, true);
    const QString b45(45, u' ');
    // Every Tipo2 document takes 47 lines whatever the amount's length, since the continuation
    // lines and the blanks under them always add up to 13; there is no form feed.
    vazias(7);
    linha(SO() + Preenche(data("dlan", "dd/MM/yyyy"), 61, u'd'));
    vazias(5);
    ImprimeLinhaFiguras(m_saida, SO() + Figura(FormataValor(v("valor")), 16, u'c', QStringLiteral("Valor"))
                                     + Figura(s("documento"), 10, u'c', QStringLiteral("Documento"))
                                     + Figura(FormataValor(v("valor")), 13, u'c', QStringLiteral("Valor"))
                                     + Figura(s("cprcod"), 11, u'c', QStringLiteral("Título"))
                                     + Corta(data("dvenc", "dd/MM/yy"), 10, u'c'));
    vazias(8);
    linha(b45 + Corta(s("pardes") + QStringLiteral(" - ") + s("parcod"), 69) + QString(6, u' ') + Corta(s("clicepcob"), 15));
    vazias(1);
    linha(b45 + Corta(s("cliruacob"), 90));
    linha(b45 + Corta(s("clibaicob"), 90));
    linha(b45 + Corta(s("mundes"), 60) + QString(9, u' ') + Corta(s("munufsigla"), 4, u'd'));
    vazias(1);
    linha(b45 + Corta(s("clifonecob"), 90));
    linha(b45 + Preenche(FormataCNPJCPF(s("parcnpjcpf")), 44) + QString(25, u' ') + Preenche(s("parierg"), 30));
    vazias(1);
    // The amount in words on its two lines; a longer one goes on over the
    // blank lines under them, so that no word is lost.
    linha(SO() + QString(21, u' ') + Preenche(extenso.value(0), 47));
    vazias(1);
    linha(SO() + QString(21, u' ') + Preenche(extenso.value(1), 47));
    vazias(13 - continuaExtenso(extenso, 2, 13, [this](const QString &l) {
               linha(SO() + QString(21, u' ') + Preenche(l, 47));
           }));
}

void Documentos::Tipo3()
{
    Configura({QByteArray("\x1bx\x00", 3), QByteArray("\x1bM"), QByteArray("\x1b\x12"), QByteArray("\x1b\x30"),
               QByteArray("\x1bO")});
    // Accents are removed before wrapping at 30 columns.
    const QStringList extenso = QuebraTexto(RemoveAcentos(ValorPorExtenso(true, v("valor"))), 30, true, true);
    const QString b45(45, u' ');
    // Every Tipo3 document takes 45 lines: three word lines always print (padded blank when the
    // amount is shorter), and the continuation plus blanks make 10.
    vazias(9);
    linha(SO() + QString(39, u' ') + Preenche(data("dlan", "dd/MM/yyyy"), 13, u'c'));
    vazias(5);
    ImprimeLinhaFiguras(m_saida, QString(31, u' ') + Figura(s("documento"), 11, u'c', QStringLiteral("Documento"))
                                     + Figura(FormataValor(v("valor")), 16, u'c', QStringLiteral("Valor"))
                                     + Figura(s("cprcod"), 12, u'c', QStringLiteral("Título"))
                                     + Corta(data("dvenc", "dd/MM/yy"), 15, u'c'));
    vazias(6);
    linha(b45 + Corta(s("pardes") + QStringLiteral(" - ") + s("parcod"), 59));
    vazias(1);
    linha(b45 + Corta(s("cliruacob") + u' ' + s("clibaicob"), 59));
    vazias(1);
    linha(b45 + Corta(s("mundes"), 26) + QString(5, u' ') + Corta(s("munufsigla"), 6, u'c') + QString(4, u' ')
          + Corta(s("clicepcob"), 18, u'c'));
    vazias(1);
    linha(QString(104, u' '));
    vazias(1);
    linha(b45 + Corta(FormataCNPJCPF(s("parcnpjcpf")), 26, u'c') + QString(9, u' ') + Corta(s("parierg"), 24, u'c'));
    vazias(1);
    for (int i = 0; i < 3; ++i)
        linha(NAK + b45 + Preenche(extenso.value(i), 30));
    vazias(10 - continuaExtenso(extenso, 3, 10, [&](const QString &l) { linha(NAK + b45 + Preenche(l, 30)); }));
}

void Documentos::Promissoria()
{
    // The payee block comes from the partner of the row's empcod; the signer block comes from the
    // partner of clicod, with its billing address and municipality.
    Configura({QByteArray("\x1bx\x00", 3), QByteArray("\x1b!\x01"), QByteArray("\x1b\x30"), QByteArray("\x1b\x43\x1d"),
               QByteArray("\x1bO")});
    const QVariantList emitente =
        RetornaValor(QStringLiteral("select pardes,parcnpjcpf,mundes,munufsigla from par join mun on muncod = parmuncod "
                                    "and parcod =:0"),
                     m_dados->FieldByName(QStringLiteral("empcod"))->AsInteger())
            .toList();
    const QVariantList cliente =
        RetornaValor(QStringLiteral("select pardes,parcnpjcpf,cliruacob,clibaicob,mundes,munufsigla,parfan from par join "
                                    "cli on parcod =:0 and cliparcod = parcod join mun on climuncodcob = muncod"),
                     m_dados->FieldByName(QStringLiteral("clicod"))->AsInteger())
            .toList();
    const auto C = [&emitente](int i) { return emitente.value(i).toString(); };
    const auto K = [&cliente](int i) { return cliente.value(i).toString(); };
    const QString b2(2, u' ');
    // The box is 2 blanks, a border, 91 inner columns and a border; celula fills the inside as "|
    // " plus 90 columns.
    const QString regua = b2 + u'|' + Replica(u'-', 91) + u'|';
    const QString vazia = b2 + u'|' + QString(91, u' ') + u'|';
    const auto celula = [&b2](const QString &t) { return b2 + QStringLiteral("| ") + Corta(t, 90) + u'|'; };
    const QDate vencimento = m_dados->FieldByName(QStringLiteral("dtvenc"))->AsDateTime().date();
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    // The due date as " dd de <month> de yyyy", with the month's long name from the Brazilian
    // Portuguese locale.
    const QString vencimentoTexto = QStringLiteral(" ") + vencimento.toString(QStringLiteral("dd")) + QStringLiteral(" de ")
                                    + br.monthName(vencimento.month(), QLocale::LongFormat) + QStringLiteral(" de ")
                                    + vencimento.toString(QStringLiteral("yyyy"));
    linha(b2 + u' ' + Replica(u'-', 91));
    linha(b2 + QStringLiteral("| Numero: ") + Preenche(s("nfnum"), 47) + QStringLiteral("| ")
          + Corta(QStringLiteral("Vencimento: ") + vencimentoTexto, 32, u'd') + QStringLiteral(" |"));
    linha(regua);
    linha(b2 + QStringLiteral("| ") + Corta(QStringLiteral("R$: ") + FormataValor(v("valor")), 55) + QStringLiteral("| ")
          + Corta(QStringLiteral("Vendedor: ") + s("rcacod") + u'-' + s("rcafan"), 33, u'c') + u'|');
    linha(regua);
    linha(vazia);
    linha(celula(QStringLiteral("Ao(s) ") + DataPorExtenso(vencimento)));
    linha(vazia);
    linha(celula(QStringLiteral("Pagarei por esta unica via de NOTA PROMISSORIA a ") + C(0)));
    // The sentence with the amount in words is wrapped to 90 columns, so unlike Tipo2 and Tipo3
    // the note grows with the amount's length.
    for (const QString &l : QuebraTexto(QStringLiteral("CNPJ/CPF: ") + C(1) + QStringLiteral(" ou a sua ordem a quantia de: ")
                                            + ValorPorExtenso(true, v("valor"))
                                            + QStringLiteral(" em moeda corrente desse pais."),
                                        90, true, true))
        linha(celula(l));
    linha(regua);
    linha(vazia);
    linha(celula(QStringLiteral("Pagavel em: ") + C(2) + QStringLiteral(" - ") + C(3)));
    linha(celula(QStringLiteral("Emitente:   ") + K(0)));
    linha(celula(QStringLiteral("CPF/CNPJ:   ") + FormataCNPJCPF(K(1))));
    linha(celula(QStringLiteral("Fantasia:   ") + K(6)));
    linha(celula(QStringLiteral("Endereco:   ") + K(2) + u' ' + K(3) + u' ' + K(4) + u' ' + K(5)));
    linha(vazia);
    // The place and date line uses the server's current time, not the due date.
    linha(b2 + QStringLiteral("| ") + Corta(DataComCidade(DataHoraServidor(), false), 50) + Replica(u'_', 38)
          + QStringLiteral("  |"));
    linha(b2 + QStringLiteral("| ") + Preenche(QStringLiteral("Assinatura"), 77, u'd') + QString(13, u' ') + u'|');
    linha(vazia);
    linha(b2 + u' ' + Replica(u'-', 91));
    // The form feed is sent only on a printer, unlike Tipo0, which always ends with one.
    if (impressora())
        avanca();
}

} // namespace

void DuplicatasMarcadas(SaidaImpressao &saida, const QString &impressora, TDataSet *dados, const QString &colunaMarca,
                        int tipo)
{
    // The layout table indexed by tipo; a tipo outside 0 to 3 walks the rows and prints nothing,
    // and Configura never runs.
    static void (Documentos::*const kinds[])() = {&Documentos::Tipo0, &Documentos::Tipo1, &Documentos::Tipo2,
                                                  &Documentos::Tipo3};
    Documentos docs(saida, impressora, dados);
    docs.Percorre(colunaMarca, [&] {
        if (tipo >= 0 && tipo <= 3)
            (docs.*kinds[tipo])();
    });
}

void NotasPromissoriasMarcadas(SaidaImpressao &saida, const QString &impressora, TDataSet *dados,
                               const QString &colunaMarca, int tipo)
{
    Documentos docs(saida, impressora, dados);
    docs.Percorre(colunaMarca, [&] {
        // Only tipo 0 exists for promissory notes; any other value walks the marked rows and
        // prints nothing.
        if (tipo == 0)
            docs.Promissoria();
    });
}

} // namespace kv

// Invoice layouts 22 and 27: 88-line forms in condensed print. Layout 22
// prints to a printer port only: the number at the right end of line 2, the
// partner's name and code on a line of their own, four instalments a row,
// and under the totals the order with its label and the seller with the
// mobile phone. Layout 27 prints to a port or into "Pedido.txt", three blanks
// of margin, a small paper advance at every page head (in the file too),
// three instalments a row, the freight on the first totals line, the
// order's observation at the end of the messages and, for operation 214, no
// exit date and time.
#include "printing/LayoutNFTexto.h"

#include "core/Documentos.h"
#include "core/RotinasTexto.h"
#include "core/SqlHelpers.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "printing/TextoImpressao.h"

namespace kv {

namespace layouts22e27 {

QString campo(const TQuery &q, const char *nome)
{
    // A column of the row by its Latin-1 name, as text.
    return q.FieldByName(QString::fromLatin1(nome))->AsString();
}

QString vencimento(const TQuery &q)
{
    // The instalment's due date as "dd/MM/yyyy".
    return q.FieldByName(QStringLiteral("cprpgdvenc"))->AsDateTime().toString(QStringLiteral("dd/MM/yyyy"));
}

QString valorParcela(const TQuery &q)
{
    // The formatted instalment value with one trailing blank, as in layout 20.
    return FormataValor(q.FieldByName(QStringLiteral("cprpgv"))->AsDecimal()) + u' ';
}

// Both: the stub with the fantasy name and code, then the number.
LinhaTexto canhoto(const QString &fantasia, const QString &parceiro, int recuo, int nota)
{
    // `recuo` blanks, the name and code cut to 90, then the six-digit number left-aligned in 10.
    // With Layout22's 29 the stub takes 129 columns; with Layout27's 24 it takes 124.
    return Corta({}, recuo) + Corta(fantasia + QStringLiteral(" - ") + parceiro, 90) + Figura(Zeros(nota, 6), 10, u'e', QStringLiteral("nfnum"));
}

class Layout22 : public LayoutNFTexto
{
public:
    Layout22()
        : LayoutNFTexto({SqlParceiroNF, SqlParcelasNF, SqlItensNF, SqlPedidoNF, 29, 2, 54, 119, 105, {}, false, 28})
    {
    }

protected:
    void ImprimeCabecalho() override
    {
        IniciaFolha();
        // With no margin, the number is right-aligned in 135 columns and ends at column 135.
        ImprimeLinha(Figura(Zeros(NotaInteiro("nfnum"), 6), 135, u'd', QStringLiteral("nfnum")), 2);
        ImprimeLinha(Corta({}, 87) + MarcaSaida(13), 4);
        ImprimeLinha(Corta(Nota("opnfdes"), 47) + Corta(TextoCFOP, 8, u'c') + Corta(IESubstituto, 28, u'c'), 9);
        ImprimeLinha(Corta(Parceiro("pardes") + QStringLiteral(" - ") + Parceiro("cliparcod"), 136), 13);
        ImprimeLinha(Corta(Parceiro("parfan"), 85) + Corta(FormataCNPJCPF(Parceiro("parcnpjcpf")), 20, u'c')
                         + Corta(NotaData("nfdemi"), 26, u'd'),
                     16);
        // Unlike layouts 20 and 27, the exit date and time print for every operation.
        ImprimeLinha(Corta(Parceiro("cliruaent"), 66) + Corta(Parceiro("clibaient"), 30, u'c')
                         + Corta(Parceiro("clicepent"), 20, u'c') + Corta(NotaData("nfdsai"), 15, u'd'),
                     18);
        ImprimeLinha(Corta(Parceiro("mundes"), 50) + Corta(Parceiro("clifoneent"), 25, u'c')
                         + Corta(Parceiro("munufsigla"), 12, u'c') + Corta(Parceiro("parierg"), 26, u'c')
                         + Corta(t->Hora(), 16, u'd'),
                     21);
        JuntaParcelas(4, 23, Corta({}, 5), QStringLiteral(" "));
    }

    LinhaTexto Parcela() const override
    {
        const TQuery &p = *QueryParcelas;
        // The instalment has no fixed width: only the value is cut to 13. The columns shift with
        // the length of the code and payment form.
        return campo(p, "cprpgcod") + QStringLiteral(" - ") + vencimento(p) + u' ' + campo(p, "fpgto")
               + QStringLiteral("  R$ ") + Corta(valorParcela(p), 13);
    }

    LinhaTexto LinhaItem() const override
    {
        // The widths total 133. The CFOP is right-aligned in 5, followed by an empty 7-column
        // field.
        return Corta(Item("nfipprocod"), 14) + Corta(Item("prodes"), 52) + Corta(Item("nfigtcfopcod"), 5, u'd')
               + Corta({}, 7, u'c') + Corta(Item("nfigtcst"), 5, u'c') + Corta(Item("nfipuveun"), 6, u'c')
               + Figura(FormataQuantidade(ItemValor("nfiqtde"), u"#000"), 11, u'd', QStringLiteral("nfiqtde")) + Figura(ItemUnitario(), 13, u'd', QStringLiteral("vun"))
               + Figura(FormataValor(ItemValor("nfivt")), 14, u'd', QStringLiteral("nfivt"))
               + Figura(FormataValor(ItemValor("nfialiqicms"), u"#00"), 6, u'd', QStringLiteral("nfialiqicms"));
    }

    void ImprimeRodape(int modo) override
    {
        if (modo == 1) {
            // Both totals lines use these widths: 24 + 4 × 28 = 136 columns.
            const std::initializer_list<int> larguras{24, 28, 28, 28, 28};
            ImprimeLinha(ValoresNota({"nfbcicms", "nfvicms", "nfbcicmssub", "nfvicmssub", "nfvp"}, larguras), 58);
            ImprimeLinha(ValoresNota({"nfvf", "nfvs", "nfvodesp", "nfvipi", "nfvc"}, larguras), 61);
            // Only the carrier's name and the freight mark print. The remaining 54 columns stay
            // blank.
            ImprimeLinha(Corta(Carga("pardes"), 79) + Corta(QString(FretePorConta), 3, u'd') + Corta({}, 18)
                             + Corta({}, 6) + Corta({}, 30),
                         65);
            ImprimeLinha(Corta({}, 72) + Corta(Carga("mundes"), 28, u'c') + Corta(Carga("munufsigla"), 6, u'c')
                             + Corta({}, 30, u'c'),
                         67);
            ImprimeLinha(Figura(FormataQuantidade(QtdeTotal, u"#,##0.00"), 13, u'e', QStringLiteral("Quantidade total")) + Corta(QStringLiteral("Diversas"), 36, u'c')
                             + Corta(QStringLiteral("Diversas"), 19, u'c') + Corta({}, 22)
                             + Figura(FormataValor(NotaValor("nfpesob")), 24, u'c', QStringLiteral("nfpesob"))
                             + Figura(FormataValor(NotaValor("nfpesol")), 22, u'c', QStringLiteral("nfpesol")),
                         70);
            ImprimeLinha(Corta(TextoFolha(), 129), 73);
            ImprimeLinhasPedido({QStringLiteral("Car.: "), QStringLiteral("Ped.Kelvora: "), QStringLiteral("Ven.: ")},
                                {18, 18, 22, 25}, 0);
        } else {
            for (const int linha : {57, 60, 64, 67, 69})
                ImprimeLinha(Replica(u'*', 134), linha);
            ImprimeLinha(Corta(TextoFolha(), 25), 73);
        }
        ImprimeLinha(canhoto(Parceiro("parfan"), Parceiro("cliparcod"), 29, NotaInteiro("nfnum")), 83);
    }
};

class Layout27 : public LayoutNFTexto
{
public:
    Layout27()
        : LayoutNFTexto({SqlParceiroNF, SqlParcelasNF, SqlItensNF, SqlPedidoNF, 26, 2, 71, 119, 105,
                         QByteArray("\x1bJ\x01", 3), true, 31, true, false, 51})
    {
    }

protected:
    // The observation of the invoice's orders closes the messages.
    void MontaMensagens() override
    {
        QStringList textos = TextosMensagem(false);
        // The observation of the orders behind the invoice's items is added as one more text. With
        // no order row, an empty text is added.
        textos << RetornaValor(QStringLiteral("select distinct pvobs from pv join nfi on pvcod=nfippcod and "
                                              "pvempparcod=nfinfempparcod and nfinfparcod=:0 and nfinfnum=:1 and "
                                              "nfinfserie=:2 and nfinfempparcod=:3"),
                               QVariantList{NotaInteiro("nfparcod"), NotaInteiro("nfnum"), Nota("nfserie"),
                                            NotaInteiro("nfempparcod")})
                      .toString();
        // The texts are joined with CRLF so that QuebraTexto wraps them all together at 134
        // columns.
        Mensagens = QuebraTexto(textos.join(QStringLiteral("\r\n")), 134, true, true);
    }

    void ImprimeCabecalho() override
    {
        IniciaFolha();
        ImprimeLinha(Corta({}, 86) + MarcaSaida(13) + Figura(Zeros(NotaInteiro("nfnum"), 6), 33, u'd', QStringLiteral("nfnum")), 1);
        ImprimeLinha(Corta(Nota("opnfdes"), 37) + Corta(TextoCFOP, 6, u'c') + Corta(IESubstituto, 30, u'c'), 7);
        ImprimeLinha(Corta(Parceiro("pardes") + QStringLiteral(" - ") + Parceiro("cliparcod"), 85)
                         + Corta(FormataCNPJCPF(Parceiro("parcnpjcpf")), 30, u'c') + Corta(NotaData("nfdemi"), 18, u'd'),
                     11);
        // Operation 214 leaves the exit date and time out.
        const bool saida = NotaInteiro("nfopnfcod") != 214;
        // With the exit date, the postal code widens from 20 to 30 and the date takes 11 (133
        // columns). For operation 214 the line ends after the postal code.
        ImprimeLinha(Corta(Parceiro("cliruaent"), 62) + Corta(Parceiro("clibaient"), 30, u'c')
                         + (saida ? Corta(Parceiro("clicepent"), 30, u'c') + Corta(NotaData("nfdsai"), 11, u'd')
                                  : Corta(Parceiro("clicepent"), 20, u'c')),
                     14);
        // The same trade applies to the registration and the hour: 34 + 11 with the exit time, 26
        // without it.
        ImprimeLinha(Corta(Parceiro("mundes"), 50) + Corta(Parceiro("clifoneent"), 25, u'c')
                         + Corta(Parceiro("munufsigla"), 12, u'c')
                         + (saida ? Corta(Parceiro("parierg"), 34, u'c') + Corta(t->Hora(), 11, u'd')
                                  : Corta(Parceiro("parierg"), 26, u'c')),
                     17);
        JuntaParcelas(3, 21, Corta({}, 15));
    }

    LinhaTexto Parcela() const override
    {
        const TQuery &p = *QueryParcelas;
        return Corta(campo(p, "cprpgcod"), 9) + Corta(vencimento(p) + u'-' + campo(p, "fpgto"), 14, u'c')
               + Corta(valorParcela(p), 13, u'c');
    }

    LinhaTexto LinhaItem() const override
    {
        // The widths total 132. The unit value gets 19 columns, wider than in the other layouts.
        return Corta(Item("nfipprocod"), 8) + Corta(Item("prodes"), 61) + Corta(Item("nfigtcfopcod"), 5, u'c')
               + Corta(Item("nfigtcst"), 7, u'c') + Corta(Item("nfipuveun"), 4)
               + Figura(FormataQuantidade(ItemValor("nfiqtde"), u"#000"), 7, u'd', QStringLiteral("nfiqtde")) + Figura(ItemUnitario(), 19, u'd', QStringLiteral("vun"))
               + Figura(FormataValor(ItemValor("nfivt")), 16, u'd', QStringLiteral("nfivt"))
               + Figura(FormataValor(ItemValor("nfialiqicms"), u"#00"), 5, u'd', QStringLiteral("nfialiqicms"));
    }

    void ImprimeRodape(int modo) override
    {
        if (modo == 1) {
            ImprimeLinha(Corta(TextoFolha(), 25), 51);
            // The freight and a fixed zero where the substitution goes on
            // other forms; the insurance is not printed.
            ImprimeLinha(ValoresNota({"nfbcicms", "nfvicms", "nfvf"}, {23, 23, 33})
                             + Figura(FormataValor(Decimal()), 23, u'd', QStringLiteral("Valor")) + ValoresNota({"nfvp"}, {25}),
                         58);
            ImprimeLinha(ValoresNota({"nfbcicmssub", "nfvicmssub", "nfvodesp", "nfvipi", "nfvc"}, {23, 23, 23, 28, 25}),
                         61);
            // The carrier's name, the freight mark and its CNPJ or CPF in the mask; 24 columns
            // between them stay blank.
            ImprimeLinha(Corta(Carga("pardes"), 65) + Corta(QString(FretePorConta), 16, u'd') + Corta({}, 5)
                             + Corta({}, 14) + Corta({}, 4) + Corta(FormataCNPJCPF(Carga("parcnpjcpf")), 21, u'c'),
                         65);
            ImprimeLinha(Corta(Carga("parrua") + QStringLiteral(", ") + Carga("parbai"), 58)
                             + Corta(Carga("mundes"), 35, u'c') + Corta(Carga("munufsigla"), 12, u'c')
                             + Corta(Carga("parierg"), 10, u'c'),
                         67);
            ImprimeLinha(Figura(FormataQuantidade(QtdeTotal, u"#,##0.00"), 23, u'e', QStringLiteral("Quantidade total")) + Corta(QStringLiteral("Diversas"), 19, u'c')
                             + Corta(QStringLiteral("Diversas"), 24, u'c') + Corta({}, 29)
                             + Figura(FormataValor(NotaValor("nfpesob")), 20, u'c', QStringLiteral("nfpesob"))
                             + Figura(FormataValor(NotaValor("nfpesol")), 18, u'c', QStringLiteral("nfpesol")),
                         70);
            ImprimeLinhasPedido({QStringLiteral("Carregamento: "), QStringLiteral("Ped.Tavrin: "),
                                 QStringLiteral("Vendedor: ")},
                                {18, 18, 18, 25}, 73);
        } else {
            ImprimeLinha(Corta(TextoFolha(), 25), 54);
            for (const int linha : {58, 61, 65, 67})
                ImprimeLinha(Replica(u'*', 134), linha);
            ImprimeLinha(Replica(u'*', 61), 70);
        }
        ImprimeLinha(canhoto(Parceiro("parfan"), Parceiro("cliparcod"), 24, NotaInteiro("nfnum")), 82);
    }
};

} // namespace layouts22e27

std::unique_ptr<PaginaNotaFiscal> PaginaLayout22()
{
    // A new layout object per call.
    return std::make_unique<layouts22e27::Layout22>();
}

std::unique_ptr<PaginaNotaFiscal> PaginaLayout27()
{
    return std::make_unique<layouts22e27::Layout27>();
}

} // namespace kv

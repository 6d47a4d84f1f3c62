// Invoice layouts 33 and 34, both settings over layout 32 (its partner with
// the contact, its bank slips labelled "k/n", its messages and information
// lines). Layout 33: elite pitch on an 86-line form, one blank of margin, a
// narrower grid, a paper advance of 77/216 inch heading every page (in the
// file too), at most three instalment lines, the CST's last two digits.
// Layout 34: layout 32's grid a line higher at the top and a line lower
// from the instalments on, a paper advance of 5/216 inch heading every page
// (in the file too), at most four instalment lines.
#include "printing/LayoutNF32.h"

#include "core/Documentos.h"
#include "core/RotinasTexto.h"
#include "printing/TextoImpressao.h"

namespace kv {

namespace layouts33e34 {

class Layout33 : public LayoutNF32
{
public:
    Layout33()
        : LayoutNF32({SqlParceiroContatoNF, SqlParcelasBoletoNF, SqlItensNF, SqlPedidoNF, 25, 1, 55, 81, 81,
                      QByteArray("\x1bJ\x4d"), true},
                     98, 1, 15,
                     {19, QStringLiteral("    "), QStringLiteral("    "), 3, false, 9, 10, 12})
    {
    }

protected:
    void ImprimeCabecalho() override
    {
        IniciaFolha();
        ImprimeLinha(Corta({}, 60) + MarcaSaida(14) + Figura(Zeros(NotaInteiro("nfnum"), 6), 23, u'd', QStringLiteral("nfnum")), 1);
        ImprimeLinha(Corta(Nota("opnfdes"), 28) + Corta(TextoCFOP, 7, u'c'), 7);
        ImprimeLinha(Corta(Parceiro("pardes") + QStringLiteral(" - ") + Parceiro("cliparcod"), 59)
                         + Corta(FormataCNPJCPF(Parceiro("parcnpjcpf")), 23, u'c')
                         + Corta(NotaData("nfdemi"), 14, u'd'),
                     11);
        ImprimeLinha(Corta(Parceiro("cliruaent"), 48) + Corta(Parceiro("clibaient"), 23, u'c')
                         + Corta(Parceiro("clicepent"), 11, u'c') + Corta(NotaData("nfdsai"), 14, u'd'),
                     13);
        ImprimeLinha(Corta(Parceiro("mundes"), 36) + Corta(Parceiro("clifoneent"), 18, u'c')
                         + Corta(Parceiro("munufsigla"), 5, u'c') + Corta(Parceiro("parierg"), 23, u'c'),
                     15);
        ImprimeParcelasBoleto();
    }

    // Elite pitch: the form's lines are 98 columns wide.
    int LarguraFolha() const override { return 98; }

    // The CST by its last two digits.
    LinhaTexto LinhaItem() const override
    {
        return Corta(Item("nfipprocod"), 6) + Corta(Item("prodes"), 54) + u' ' + Corta(Item("nfigtcfopcod"), 4, u'd')
               + u' ' + Corta(Item("nfigtcst").mid(1, 2), 2, u'd') + Corta(Item("nfipuveun"), 3, u'd')
               + Figura(FormataQuantidade(ItemValor("nfiqtde"), u"#000"), 6, u'd', QStringLiteral("nfiqtde")) + Figura(ItemUnitario(), 7, u'd', QStringLiteral("vun"))
               + Figura(FormataValor(ItemValor("nfivt")), 10, u'd', QStringLiteral("nfivt"))
               + Figura(FormataValor(ItemValor("nfialiqicms"), u"#00"), 3, u'd', QStringLiteral("nfialiqicms"));
    }

    void ImprimeRodape(int modo) override
    {
        if (modo == 1) {
            const std::initializer_list<int> larguras{18, 18, 19, 18, 23};
            ImprimeLinha(ValoresNota({"nfbcicms", "nfvicms", "nfbcicmssub", "nfvicmssub", "nfvp"}, larguras), 58);
            ImprimeLinha(ValoresNota({"nfvf", "nfvs", "nfvodesp", "nfvipi", "nfvc"}, larguras), 60);
            ImprimeLinha(Corta(Carga("pardes"), 47) + Corta(QString(FretePorConta), 10, u'd') + Corta({}, 16)
                             + Corta(FormataCNPJCPF(Carga("parcnpjcpf")), 23, u'c'),
                         64);
            ImprimeLinha(Corta(Carga("parrua") + u' ' + Carga("parbai"), 47) + Corta(Carga("mundes"), 22, u'c')
                             + Corta(Carga("munufsigla"), 4, u'c') + Corta(Carga("parierg"), 23, u'c'),
                         66);
            ImprimeLinha(Figura(FormataQuantidade(QtdeTotal, u"#,##0.00"), 11, u'c', QStringLiteral("Quantidade total")) + Corta(QStringLiteral("Diversas"), 18, u'c')
                             + Corta(QStringLiteral("Diversas"), 18, u'c') + Corta({}, 20)
                             + Figura(FormataValor(NotaValor("nfpesob")), 14, u'c', QStringLiteral("nfpesob"))
                             + Figura(FormataValor(NotaValor("nfpesol")), 17, u'c', QStringLiteral("nfpesol")),
                         68);
            ImprimeLinha(Corta(TextoFolha(), 50), 71);
            for (const QString &l : LinhasCliente())
                ImprimeLinha(Corta(l, 50));
        } else {
            for (const int linha : {58, 60, 64, 66, 68})
                ImprimeLinha(Replica(u'*', 98), linha);
            ImprimeLinha(Corta(TextoFolha(), 53), 71);
            for (int i = 0; i < 6; ++i)
                ImprimeLinha(Replica(u'*', 50));
        }
        ImprimeLinha(Corta({}, 19)
                         + Corta(QStringLiteral("CNPJ: ") + Parceiro("parcnpjcpf") + QStringLiteral("  ")
                                     + Parceiro("parfan") + QStringLiteral(" - ") + Parceiro("cliparcod"),
                                 60)
                         + Figura(Zeros(NotaInteiro("nfnum"), 6), 17, u'd', QStringLiteral("nfnum")),
                     81);
    }
};

} // namespace layouts33e34

std::unique_ptr<PaginaNotaFiscal> PaginaLayout33()
{
    return std::make_unique<layouts33e34::Layout33>();
}

// Layout 32 itself, moved: the number a line up, the city a line up, the
// instalments and the body a line down.
std::unique_ptr<PaginaNotaFiscal> PaginaLayout34()
{
    struct Layout34 : LayoutNF32 {
        Layout34()
            : LayoutNF32({SqlParceiroContatoNF, SqlParcelasBoletoNF, SqlItensNF, SqlPedidoNF, 29, 1, 62, 119, 119,
                          QByteArray("\x1bJ\x05"), true},
                         136, 1, 17, {22, QStringLiteral("  "), QStringLiteral("    "), 4, false, 13, 16, 16})
        {
        }
    };
    return std::make_unique<Layout34>();
}

} // namespace kv

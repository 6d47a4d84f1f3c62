// A text typed into a figure, on the screens that read one, by area: money,
// rates, quantities, weights and codes, on the demo data. Each text is typed
// key by key into the screen's field and taken as the screen takes it (Enter,
// or its button): "abc", "1,5.3", "10+5" and "1/2" are refused naming the
// field, the field as typed and nothing stored; a field whose key filter
// drops some of those keys holds the number it shows, never another; an
// empty field is no value or refused, as the screen says; "17.5" is 17,5 (a
// code is a whole number, and refuses it).

#include "app/tests/ProgramaDemo.h"
#include "commercial/commissions/TFormComissViagem.h"
#include "core/SqlHelpers.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Grids.h"
#include "platform/ui/StdCtrls.h"
#include "registers/TFormPro.h"
#include "sales/orders/TFormConsultaPV.h"
#include "sales/pricing/TDMDescQtde.h"
#include "sales/pricing/TFormDescQtde.h"
#include "shell/RegistroTelas.h"
#include "stock/TFormAjusteEst.h"
#include "tests/support/QtPrinters.h"

#include <QApplication>

#include <functional>

#include <gtest/gtest.h>

namespace {

// Of a field whose key filter lets through digits and one comma only: what
// it shows of a text typed, the message taking it shows (empty: none), and
// what the screen holds then. Never another number than the one shown.
struct Filtrado {
    const char *mostrado, *mensagem, *guardado;
};

// One field of one screen: how it is made ready, the edit typed into, how
// the screen takes the text, and what it holds afterwards.
struct CampoDigitado {
    const char *area, *tela;
    std::function<TEdit *()> prepara;
    std::function<void(TEdit *)> toma;
    std::function<QString()> guardado;
    const char *recusa;      // the refusal of a text that is no number
    const char *vazio;       // the message an empty field gets; empty: none
    const char *guardaVazio; // what is held after the empty field
    const char *guarda175;   // what is held after "17.5"; null: refused as `recusa`
    const Filtrado *filtro = nullptr; // for "abc", "1,5.3", "10+5", "1/2"; null: no key filter
};

// The messages the text typed and taken shows, each closed with OK.
// `mostrado`, when given, gets what the field shows before it is taken.
QStringList digita(TEdit *edit, const QString &texto, const std::function<void(TEdit *)> &toma,
                   QString *mostrado = nullptr)
{
    // A scripted message leaves no window active here: the screen is
    // brought to the front again, as the user's click would.
    kv::test::showActive(edit->window());
    edit->SetFocus();
    QCoreApplication::processEvents();
    edit->selectAll();
    kv::test::key(Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
    kv::test::type(texto);
    if (mostrado)
        *mostrado = edit->Text();
    kv::ModalScript roteiro;
    for (int i = 0; i < 3; ++i)
        roteiro.result(mrOk);
    toma(edit);
    QStringList textos;
    for (const kv::ShownDialog &d : roteiro.shown())
        textos << d.text.section(QLatin1Char('\n'), 1).remove(QLatin1Char('\r'));
    return textos;
}

void enter(TEdit *)
{
    kv::test::key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
}

template <class Tela>
Tela *mostra(const char *classe, Tela *&global)
{
    kv::MostraTela(QString::fromLatin1(classe));
    kv::test::showActive(global);
    return global;
}

TEST(DigitacaoNumeros, ATextThatIsNoNumberIsRefusedOnEveryScreenThatReadsOne)
{
    kv::test::ProgramaDemo programa(QStringLiteral("kelvora"), QStringLiteral("kelvora"));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    const int embalagemArroz =
        programa.banco().scalar(QStringLiteral("select uvecod from uve where uveprocod = 191 and uvetipo = 'P'")).toInt();

    // The net weight's filter keeps digits and one comma; the number shown
    // is the one saved, and an empty weight is asked for.
    static const Filtrado pesoFiltrado[] = {
        {"", "Informe o Peso Líquido.", ""}, {"1,53", "", "1.53"}, {"105", "", "105"}, {"12", "", "12"}};
    // The order number's filter keeps digits and commas: "1,53" is no order
    // number and is refused, the list left as it was (every order, 6).
    static const Filtrado pedidoFiltrado[] = {{"", "", "6"},
                                              {"1,53", "Valor inválido para o campo \"Pedido\".", "6"},
                                              {"105", "", "0"},
                                              {"12", "", "0"}};
    // The commission value's filter keeps digits and one comma (the keypad's
    // point being the comma): what is left of "abc" is no value, which the
    // screen asks for; the number shown is the one stored.
    static const Filtrado comissaoFiltrada[] = {{"", "O Valor da Comissão deve ser maior que zero", ""},
                                                {"1,53", "", "1.53"},
                                                {"105", "", "105"},
                                                {"12", "", "12"}};
    const CampoDigitado campos[] = {
        // Money: a trip commission's value, per fleet category. Each entry
        // stored empties the entry, so the category is typed again first.
        {"dinheiro", "TFormComissViagem",
         [] {
             TFormComissViagem *f = mostra("TFormComissViagem", FormComissViagem);
             f->Escolhe(2901);
             f->tbAlterar->Click();
             return f->EditValor;
         },
         [](TEdit *) {
             FormComissViagem->EditCategFrotaCod->SetText(QStringLiteral("2902"));
             enter(nullptr);
         },
         [] {
             TQuery &q = FormComissViagem->Modulo().QComissViagem;
             return q.Locate(QStringLiteral("comissviagcategfrotacod"), 2902)
                        ? q.FieldByName(QStringLiteral("comissviagvlpton"))->AsDecimal().toString()
                        : QString();
         },
         // An empty value is asked for: the last one stored stays.
         "Valor inválido para o campo \"Valor\".", "O Valor da Comissão deve ser maior que zero", "12", "17.5",
         comissaoFiltrada},
        // Rates: a quantity-discount range's percentage, empty being 0 %.
        {"taxas", "TFormDescQtde",
         [] {
             TFormDescQtde *f = mostra("TFormDescQtde", FormDescQtde);
             f->tbNovo->Click();
             return f->EditTaxa;
         },
         [](TEdit *) {
             FormDescQtde->EditDe->SetText(QStringLiteral("1"));
             FormDescQtde->EditAte->SetText(QStringLiteral("9"));
             FormDescQtde->EditValor->SetFocus();
             QCoreApplication::processEvents();
             enter(nullptr);
         },
         [] {
             TQuery &q = FormDescQtde->DM()->QIDescQtde;
             return q.Locate(QStringLiteral("dqiqtde;dqiqtate"), QVariantList{1, 9})
                        ? q.FieldByName(QStringLiteral("dqitaxa"))->AsDecimal().toString()
                        : QString();
         },
         "Valor inválido para o campo \"% Desconto\".", "", "0", "17.5"},
        // Quantities: a stock adjustment's quantity of rice bundles.
        {"quantidades", "TFormAjusteEst",
         [embalagemArroz] {
             TFormAjusteEst *f = mostra("TFormAjusteEst", FormAjusteEst);
             f->tbNovo->Click();
             f->EditProCod->SetText(QStringLiteral("191"));
             f->EditUVECod->SetText(QString::number(embalagemArroz));
             f->CarregaEmbalagem();
             return f->EditQtde;
         },
         enter,
         [] { return FormAjusteEst->DBGrid2->RowCount() ? FormAjusteEst->DBGrid2->Cells(6, 0) : QString(); },
         "Valor inválido para o campo \"Quantidade\".", "A Quantidade deve ser maior que zero.", "", "17,5"},
        // Weights: a new product's packaging, its net weight.
        {"pesos", "TFormPro",
         [] {
             TFormPro *f = mostra("TFormPro", FormPro);
             f->tbNovo->Click();
             return f->EditUVEVPesoLiq;
         },
         [](TEdit *) {
             TFormPro *f = FormPro;
             f->EditUVEVDes->SetText(QStringLiteral("CX"));
             f->OfereceTipoEmbalagem();
             for (auto [edit, texto] : {std::pair{f->EditUVEVUn, "CX"}, {f->EditUVEVMult, "12"}, {f->EditUVEVDiv, "1"},
                                        {f->EditUVEVPesoBruto, "20"}, {f->EditUVEVVolume, "1"},
                                        {f->EditUVEVLitros, "0"}, {f->EditUVEVPercDifPreco, "0"},
                                        {f->EditUVEUsaQtdeFrac, "N"}, {f->EditUVEDispEtiq, "N"},
                                        {f->EditUVEEntr, "S"}, {f->EditUVEVDispVen, "S"}, {f->EditUVEVDispFV, "S"}})
                 edit->SetText(QString::fromLatin1(texto));
             f->GravaEmbalagem();
         },
         [] {
             TQuery &q = FormPro->QUVE;
             return q.Active() && q.Locate(QStringLiteral("uvedes"), QStringLiteral("CX"))
                        ? q.FieldByName(QStringLiteral("uvepesoliq"))->AsDecimal().toString()
                        : QString();
         },
         // An empty weight is asked for: the last one saved stays.
         "Valor inválido para o campo \"Peso Líq.\".", "Informe o Peso Líquido.", "12", "17.5", pesoFiltrado},
        // Codes: the order query's order number, empty being every order.
        {"códigos", "TFormConsultaPV",
         [] {
             TFormConsultaPV *f = mostra("TFormConsultaPV", FormConsultaPV);
             return f->EditPedido;
         },
         [](TEdit *) { FormConsultaPV->tbSelecionar->Click(); },
         [] { return FormConsultaPV->QPedidos.Active() ? QString::number(FormConsultaPV->QPedidos.RecordCount()) : QString(); },
         // The filter drops the point of "17.5": order 175, of which there is none.
         "Valor inválido para o campo \"Pedido\".", "", "listed", "0", pedidoFiltrado},
    };
    for (const CampoDigitado &c : campos) {
        SCOPED_TRACE(std::string(c.area) + " " + c.tela);
        TEdit *edit = c.prepara();
        ASSERT_NE(edit, nullptr);
        int i = 0;
        for (const char *texto : {"abc", "1,5.3", "10+5", "1/2"}) {
            SCOPED_TRACE(texto);
            QString antes;
            const QStringList mensagens = digita(edit, QString::fromLatin1(texto), c.toma, &antes);
            const QString mostrado = edit->Text();
            EXPECT_TRUE(edit->isEnabled() && !edit->isReadOnly());
            if (c.filtro) {
                const Filtrado &f = c.filtro[i++];
                EXPECT_EQ(antes, QString::fromLatin1(f.mostrado));
                EXPECT_EQ(mensagens, *f.mensagem ? QStringList{QString::fromUtf8(f.mensagem)} : QStringList());
                EXPECT_EQ(c.guardado(), QString::fromLatin1(f.guardado));
                continue;
            }
            EXPECT_EQ(mensagens, QStringList{QString::fromUtf8(c.recusa)});
            // As typed, in the field's case (the keypad's point of a decimal
            // field is its comma).
            EXPECT_TRUE(mostrado.compare(QLatin1String(texto), Qt::CaseInsensitive) == 0
                        || mostrado == QString::fromLatin1(texto).replace('.', ','))
                << mostrado.toStdString();
            EXPECT_EQ(c.guardado(), "");
        }
        const QStringList vazio = digita(edit, QString(), c.toma);
        EXPECT_EQ(vazio, *c.vazio ? QStringList{QString::fromUtf8(c.vazio)} : QStringList());
        if (QLatin1String(c.guardaVazio) == QLatin1String("listed"))
            EXPECT_NE(c.guardado(), "");
        else
            EXPECT_EQ(c.guardado(), QString::fromLatin1(c.guardaVazio));
        const QStringList decimal = digita(edit, QStringLiteral("17.5"), c.toma);
        if (c.guarda175) {
            EXPECT_EQ(decimal, QStringList());
            EXPECT_EQ(c.guardado(), QString::fromLatin1(c.guarda175));
        } else {
            EXPECT_EQ(decimal, QStringList{QString::fromUtf8(c.recusa)});
        }
        delete edit->window();
    }
}

} // namespace

/*
 * Runs a price simulation for one book and one product from a typed base price and lists it in a
 * grid. Simula opens QuerySim through AbreSimulacaoPreco, titles the grid's columns and sets the
 * three captions from the result's first row. Enter in the base price edit reruns it, and the
 * form's other keys go to the shared key handler.
 */
#include "sales/pricing/TFormPrecoSimulacao.h"

#include "core/FiltrosTecla.h"
#include "core/RotinasForm.h"
#include "core/RotinasNumero.h"
#include "platform/db/Decimal.h"
#include "platform/db/TField.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/DigitacaoDecimal.h"
#include "platform/ui/StdCtrls.h"
#include "sales/pricing/SimulacaoPreco.h"

TFormPrecoSimulacao::TFormPrecoSimulacao(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormPrecoSimulacao"));
    SetCaption(QStringLiteral("Simulação de Preço [v15.03.10.01]"));
    SetKeyPreview(true);
    resize(820, 360);

    lbLivro = new TLabel(this);
    lbLivro->SetName(QStringLiteral("lbLivro"));
    lbLivro->SetBounds(8, 8, 400, 16);
    lbProduto = new TLabel(this);
    lbProduto->SetName(QStringLiteral("lbProduto"));
    lbProduto->SetBounds(8, 28, 120, 16);
    lbDescricao = new TLabel(this);
    lbDescricao->SetName(QStringLiteral("lbDescricao"));
    lbDescricao->SetBounds(130, 28, 400, 16);
    auto *rotulo = new TLabel(this, QStringLiteral("Preço Base"));
    rotulo->SetBounds(540, 8, 100, 16);
    EditPrecoBase = new TEdit(this);
    EditPrecoBase->SetName(QStringLiteral("EditPrecoBase"));
    EditPrecoBase->SetBounds(540, 26, 120, 22);
    EditPrecoBase->OnKeyPress = [this](TObject *s, QChar &k) { EditPrecoBaseKeyPress(s, k); };
    // The keypad's point is the price's decimal comma, never a dropped key.
    kv::MarcaDigitacaoDecimal(EditPrecoBase);

    DBGrid1 = kv::CriaGradeSimulacao(this, QStringLiteral("DBGrid1"), QuerySim, DsSim, false);
    DBGrid1->SetBounds(8, 56, 804, 296);

    // The base price edit keeps Enter for itself; elsewhere the usual keys.
    OnKeyPress = [this](TObject *s, QChar &k) {
        // With key preview on, the form sees every key first. This check keeps the base price
        // edit's keys, Enter included, away from the shared handler.
        if (ActiveControl() != EditPrecoBase)
            TeclaPressionada(s, k);
    };
}

TFormPrecoSimulacao::~TFormPrecoSimulacao() = default;

void TFormPrecoSimulacao::Simula()
{
    // TextoParaValor turns the typed text into the base price before the query opens.
    kv::AbreSimulacaoPreco(QuerySim, Livro, Produto, TextoParaValor(EditPrecoBase->Text()));
    kv::TitulosSimulacao(DBGrid1, QuerySim);
    // An empty result leaves the captions blank rather than reading fields from a row that does
    // not exist.
    const bool vazio = QuerySim.IsEmpty();
    auto texto = [&](const char *campo) {
        return vazio ? QString() : QuerySim.FieldByName(QString::fromLatin1(campo))->AsString();
    };
    lbLivro->SetCaption(texto("lpcod") + QStringLiteral(" - ") + texto("lpdes"));
    lbProduto->SetCaption(texto("procod"));
    lbDescricao->SetCaption(texto("prodes"));
}

void TFormPrecoSimulacao::EditPrecoBaseKeyPress(TObject *, QChar &Key)
{
    SoNumero(Key);
    // Enter is cleared so it goes no further. The simulation reruns and the text is selected so
    // that the next price typed replaces it.
    if (Key == QChar(VK_RETURN)) {
        Key = QChar();
        Simula();
        EditPrecoBase->SelectAll();
    }
}

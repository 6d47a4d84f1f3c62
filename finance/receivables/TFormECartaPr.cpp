/*
 * Lists the invoices whose due dates were extended between two dates, optionally only some invoice
 * numbers, and prints one prorogation letter per listed invoice. Recarrega checks the filters,
 * builds the statement with its positional parameters, opens QueryProrr, enables printing only for
 * a non-empty list and records the server time as the letters' date. Leaving a date, pressing
 * Enter in a filter, or returning to the "all letters" option rereads the list. Printing rereads
 * first, asks for a printer, builds the lines of each letter from the supplier and the invoice's
 * extended instalments, and writes them with the chosen number of copies.
 */
#include "finance/receivables/TFormECartaPr.h"

#include "core/ComponentesDiversos.h"
#include "core/EstadoBotoes.h"
#include "core/FiltroValores.h"
#include "core/Mensagem.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasDesktop.h"
#include "core/RotinasForm.h"
#include "core/SaidaImpressao.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "finance/receivables/CartaProrrogacao.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"

#include <QDir>

// The single instance pointer. The destructor clears it only when it points at this form, so
// closing another instance leaves it intact.
TFormECartaPr *FormECartaPr = nullptr;

namespace {

// A date picker showing day/month/year on the header row. x places it beside its label.
TDateTimePicker *dataCarta(QWidget *pai, const char *nome, int x)
{
    auto *d = new TDateTimePicker(pai);
    d->SetName(QString::fromLatin1(nome));
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    d->SetBounds(x, 10, 100, 21);
    return d;
}

} // namespace

TFormECartaPr::TFormECartaPr(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormECartaPr"));
    SetCaption(QStringLiteral("Impressão de Cartas de Prorrogações de Vencimentos"));
    SetKeyPreview(true);
    resize(640, 480);

    ToolBar1 = kv::BarraPadrao(this, {}, 60, 36);
    TBImprimir = new TToolButton(ToolBar1, QStringLiteral("TBImprimir"), QStringLiteral("&Imprimir"));
    TBImprimir->SetHint(QStringLiteral("Imprime Carta de Prorrogação"));
    TBImprimir->SetEnabled(false);
    tbAjuda = kv::BotaoPadrao(ToolBar1, "tbAjuda");
    tbSair = kv::BotaoPadrao(ToolBar1, "tbSair");

    Panel5 = kv::PainelTituloEm(this, QStringLiteral("Carta de Prorrogação"));
    Panel5->SetName(QStringLiteral("Panel5"));

    auto *cabecalho = new TPanel(this);
    cabecalho->SetName(QStringLiteral("PanelCab"));
    cabecalho->SetAlign(alTop);
    cabecalho->SetHeight(40);
    (new TLabel(cabecalho, QStringLiteral("Lançadas a partir do dia :")))->SetBounds(8, 13, 160, 17);
    Dinicio = dataCarta(cabecalho, "Dinicio", 170);
    (new TLabel(cabecalho, QStringLiteral("até")))->SetBounds(278, 13, 24, 17);
    Dfim = dataCarta(cabecalho, "Dfim", 304);

    auto *rodape = new TPanel(this);
    rodape->SetName(QStringLiteral("PanelRodape"));
    rodape->SetAlign(alBottom);
    rodape->SetHeight(80);
    RGImpr = new TRadioGroup(rodape, QStringLiteral("Imprimir"));
    RGImpr->SetName(QStringLiteral("RGImpr"));
    RGImpr->SetItems({QStringLiteral("Todas as Cartas"),
                      QStringLiteral("Cartas pertencentes a Notas Fiscais de números :")});
    RGImpr->SetItemIndex(0);
    RGImpr->SetBounds(8, 4, 380, 70);
    Edit1 = new TEdit(rodape);
    Edit1->SetName(QStringLiteral("Edit1"));
    Edit1->SetHint(QStringLiteral("Intervalo de Notas Fiscais. Ex.: ?-4; 6; 12-20; 25-?"));
    Edit1->SetBounds(396, 44, 220, 21);
    Edit1->SetEnabled(false);

    // The grid reads QueryProrr through DsProrr. The query gets its database only in OnCreate, and
    // the first read happens there.
    DsProrr.SetDataSet(&QueryProrr);
    DBcb = new TDBGrid(this);
    DBcb->SetName(QStringLiteral("DBcb"));
    DBcb->SetAlign(alClient);
    DBcb->SetReadOnly(true);
    DBcb->SetDataSource(&DsProrr);
    const std::pair<const char *, const char *> colunas[] = {{"nfnum", "Número"},
                                                             {"nfserie", "Série"},
                                                             {"nfparcod", "Código"},
                                                             {"pardes", "Fornecedor"},
                                                             {"nfqtdediasp", "Dias Pror."}};
    for (const auto &[campo, titulo] : colunas)
        DBcb->AddColumn(QString::fromLatin1(campo))->Title()->SetCaption(QString::fromUtf8(titulo));

    TBImprimir->OnClick = [this](TObject *s) { TBImprimirClick(s); };
    tbAjuda->OnClick = [](TObject *) { ::Application().HelpContext(80); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    RGImpr->OnClick = [this](TObject *s) { RGImprClick(s); };
    Edit1->OnKeyPress = [this](TObject *s, QChar &k) { Edit1KeyPress(s, k); };
    // Leaving a date picker stands for closing its calendar.
    Dinicio->OnExit = [this](TObject *) { Recarrega(); };
    Dfim->OnExit = [this](TObject *) { Recarrega(); };
    // Enter in either date or in the number edit rereads the list. Other keys pass unchanged.
    auto enter = [this](TObject *, quint16 &k, TShiftState) {
        if (k == VK_RETURN)
            Recarrega();
    };
    Dinicio->OnKeyDown = enter;
    Dfim->OnKeyDown = enter;
    Edit1->OnKeyDown = enter;
    OnKeyDown = [this](TObject *, quint16 &k, TShiftState) { TeclaForm(nullptr, k, nullptr, this); };
    // Both dates start at the server's day, so the first list holds only today's extensions.
    OnCreate = [this](TObject *) {
        QueryProrr.SetDatabase(vuzov);
        const QDate hoje = DataHoraServidor().date();
        Dinicio->SetDate(hoje);
        Dfim->SetDate(hoje);
        Recarrega();
    };
}

TFormECartaPr::~TFormECartaPr()
{
    if (FormECartaPr == this)
        FormECartaPr = nullptr;
}

// Closing the query empties the grid and turns printing off, so no letter can be printed from a
// list that failed its checks.
void TFormECartaPr::fechaLista()
{
    QueryProrr.Close();
    TBImprimir->SetEnabled(false);
}

bool TFormECartaPr::Recarrega()
{
    // Equal dates are accepted. Only an end before the start is refused.
    if (Dinicio->Date() > Dfim->Date()) {
        fechaLista();
        Mensagem(QStringLiteral("A data final não pode ser anterior a data inicial."), 8);
        Dfim->SetFocus();
        return false;
    }
    QStringList faixas;
    // Index 1 is the "numbers" option. With index 0, faixas stays empty and the statement gets no
    // range of numbers.
    if (RGImpr->ItemIndex() == 1) {
        if (Edit1->Text().trimmed().isEmpty()) {
            fechaLista();
            Mensagem(QStringLiteral("Informe o intervalo das notas."), 8);
            Edit1->SetFocus();
            return false;
        }
        // Turns text such as "?-4; 6; 12-20; 25-?" into faixas. On false, Recarrega shows no
        // message of its own and only closes the list.
        if (!ValidaFormulaFaixas(Edit1->Text(), faixas)) {
            fechaLista();
            return false;
        }
    }
    const kv::ConsultaProrrogacoes consulta =
        kv::MontaConsultaProrrogacoes(faixas, CodigoEmpresa, Dinicio->Date(), Dfim->Date());
    // The query is closed before its SQL is replaced. Parameters are then set by position: the
    // i-th value of consulta.parametros goes to the statement's i-th parameter.
    QueryProrr.Close();
    QueryProrr.SQL.SetText(consulta.sql);
    for (int i = 0; i < consulta.parametros.size(); ++i)
        QueryProrr.Params[i].SetValue(consulta.parametros[i]);
    AbreTabela(&QueryProrr);
    TBImprimir->SetEnabled(!QueryProrr.IsEmpty());
    // Set only after a successful read, so the letters carry the moment of the last list shown.
    m_dataCarta = DataHoraServidor();
    return true;
}

void TFormECartaPr::RGImprClick(TObject *)
{
    const int escolha = RGImpr->ItemIndex();
    Edit1->SetEnabled(escolha == 1);
    // Rereads only when switching back to "all letters" from the numbers option. Choosing the
    // numbers option only enables Edit1 and waits for a range and Enter, since an empty range
    // would be refused. m_ultimaEscolha stops a click on the item already chosen from rereading.
    if (escolha == 0 && m_ultimaEscolha != 0)
        Recarrega();
    m_ultimaEscolha = escolha;
}

void TFormECartaPr::Edit1KeyPress(TObject *, QChar &Key)
{
    // Digits, blank, "-", ";", "?", Backspace, Tab, Enter and Ctrl+C, V, Z.
    static const QString aceitos = QStringLiteral("0123456789 -;?\b\t\r\x03\x16\x1a");
    // Any other character becomes a null QChar, so the key is dropped.
    if (!aceitos.contains(Key))
        Key = QChar();
}

void TFormECartaPr::TBImprimirClick(TObject *)
{
    // Rereads first, so the letters match the current filters and the date is fresh. Stops on a
    // failed check or an empty list.
    if (!Recarrega() || QueryProrr.IsEmpty())
        return;
    const QVariant escolha = EscolheImpressora(QString(), QString());
    // A null result ends printing. Otherwise item 0 of the list names the output and item 3 the
    // copies.
    if (escolha.isNull())
        return;
    const QVariantList opcoes = escolha.toList();
    // A missing, non-numeric or zero value prints one copy. A value of 3 prints three.
    const int copias = qMax(1, opcoes.value(3).toInt());
    QList<QStringList> cartas;
    // One letter per grid row. The row's supplier code fetches two columns from par, and the row's
    // number and series, with the supplier and the session's company, select the extended
    // instalments.
    for (QueryProrr.First(); !QueryProrr.Eof(); QueryProrr.Next()) {
        const qint64 fornecedor = QueryProrr.FieldByName(QStringLiteral("nfparcod"))->AsLargeInt();
        const QVariantList par = RetornaValor(QStringLiteral("select pardes, parcnpjcpf from par where parcod = :0"),
                                              fornecedor)
                                     .toList();
        cartas << kv::LinhasCartaProrrogacao(
            m_dataCarta, par.value(0).toString(), par.value(1).toString(),
            kv::ParcelasProrrogadas(QueryProrr.FieldByName(QStringLiteral("nfnum"))->AsLargeInt(),
                                    QueryProrr.FieldByName(QStringLiteral("nfserie"))->AsString(), fornecedor,
                                    CodigoEmpresa));
    }
    // Brings the grid back to its first row instead of leaving it past the last one.
    QueryProrr.First();
    // The wait indicator is closed on both paths. The catch closes it and rethrows, so the error
    // still reaches the caller.
    Aguarde(1);
    try {
        // The second argument is CartaProrrogacao.txt in the desktop folder.
        kv::SaidaImpressao saida(opcoes.value(0).toString(),
                                 QDir(PastaDesktop()).filePath(QStringLiteral("CartaProrrogacao.txt")));
        kv::ImprimeCartasProrrogacao(saida, cartas, copias);
    } catch (...) {
        FechaAguarde();
        throw;
    }
    FechaAguarde();
}

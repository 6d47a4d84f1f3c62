/*
 * Builds the controls shared by screens that make one invoice from an earlier one. Edits, captions
 * and search buttons get fixed heights and names, and grid queries are set up on the program's
 * database with cached updates. CaixaNotaVenda places seven labelled edits from one table of
 * positions, and ModoGradeDocumento switches a grid between typing and viewing.
 * GuardaDocumentoDigitado assigns the form's OnKeyDown and OnClose, so any handlers set before it
 * are replaced. The callbacks it receives are called again on every key press and close.
 */
#include "invoicing/returns/TelaDocumentoDerivado.h"

#include "core/RotinasForm.h"
#include "core/Sessao.h"
#include "core/TFormBase.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/StdCtrls.h"

namespace kv {

TEdit *EditDocumento(QWidget *pai, const char *nome, int x, int y, int largura, bool leitura)
{
    auto *e = new TEdit(pai);
    e->SetName(QLatin1String(nome));
    e->SetReadOnly(leitura);
    e->SetBounds(x, y, largura, 22);
    return e;
}

void RotuloDocumento(QWidget *pai, const char *texto, int x, int y)
{
    auto *l = new TLabel(pai, QString::fromUtf8(texto));
    l->move(x, y);
}

void CaixaNotaVenda(QWidget *caixa, const std::array<TEdit **, 7> &edits, const char *nomeCliente)
{
    const struct {
        const char *rotulo, *nome;
        int x, largura;
    } campos[] = {{"Número", "EditVendaNum", 8, 80},      {"Série", "EditVendaSerie", 92, 50},
                  {"Cliente", "EditVendaParcod", 146, 60}, {"", nomeCliente, 208, 300},
                  {"Valor", "EditVendaVl", 512, 100},     {"Tipo Operação", "EditVendaTipo", 616, 90},
                  {"Status", "EditVendaSta", 710, 60}};
    // The position table and `edits` are walked together by index, so both must list the seven
    // fields in the same order. Captions sit at y 16 and edits at y 32.
    for (std::size_t i = 0; i < edits.size(); ++i) {
        // The customer name's entry has an empty caption, so it gets no label of its own and sits
        // right after the code, at x 208.
        if (*campos[i].rotulo)
            RotuloDocumento(caixa, campos[i].rotulo, campos[i].x, 16);
        *edits[i] = EditDocumento(caixa, campos[i].nome, campos[i].x, 32, campos[i].largura);
    }
}

TBitBtn *BotaoDocumento(QWidget *pai, const char *nome, int x, int y)
{
    auto *b = new TBitBtn(pai);
    b->SetName(QLatin1String(nome));
    b->SetBounds(x, y, 24, 22);
    return b;
}

void PreparaGradeDocumento(TQuery &q, TDataSource &fonte, const char *nome, const char *sql)
{
    q.SetName(QLatin1String(nome));
    q.SetDatabase(vuzov);
    q.SQL.SetText(QLatin1String(sql));
    q.SetCachedUpdates(true);
    fonte.SetDataSet(&q);
}

void CalculadoDocumento(TQuery &q, const char *nome, TFieldType tipo, const char *formato)
{
    // Calculated string fields are given size 254; every other type gets size 0.
    TField *f = q.AddField(QLatin1String(nome), tipo, fkCalculated, tipo == ftString ? 254 : 0);
    if (formato)
        f->SetDisplayFormat(QLatin1String(formato));
}

void ModoGradeDocumento(TDBGrid *grade, bool digitando, int destacadas)
{
    grade->SetReadOnly(!digitando);
    grade->setSelectionBehavior(digitando ? QAbstractItemView::SelectItems : QAbstractItemView::SelectRows);
    // The loop also stops at the grid's column count, so a `destacadas` larger than the grid
    // paints only the columns that exist.
    for (int c = 0; c < destacadas && c < grade->ColumnCount(); ++c)
        grade->Columns(c)->SetColor(digitando ? clWindow : clInfoBk);
}

void FocaCampoGrade(TDBGrid *grade, const QString &campo)
{
    // Each column whose field matches is selected in turn, so with duplicate field names the last
    // one wins. When no column matches, the selection stays where it was.
    for (int c = 0; c < grade->ColumnCount(); ++c)
        if (grade->Columns(c)->FieldName() == campo)
            grade->SetSelectedIndex(c);
    if (grade->isVisible())
        grade->SetFocus();
}

void GuardaDocumentoDigitado(TFormBase *form, TPageControl *paginas, std::function<bool()> digitando,
                             std::function<void()> grava, std::function<void()> desiste)
{
    form->OnKeyDown = [form, paginas, digitando, desiste](TObject *, quint16 &k, TShiftState) {
        // Esc while typing is consumed here whether or not the user confirms. Esc with nothing
        // being typed falls through to TeclaForm, like any other key.
        if (k == VK_ESCAPE && digitando()) {
            if (confirmaDesistencia())
                desiste();
            return;
        }
        TeclaForm(nullptr, k, paginas, form);
    };
    form->OnClose = [form, digitando, grava, desiste](TObject *s, TCloseAction &a) {
        // The save callback reports success only when the document is no longer being typed after
        // grava. A save that refuses therefore leaves digitando() true, and the close is stopped
        // through Abort before FechaForm and FormClose run.
        if (!kv::ConfirmaFechamento(
                digitando(),
                [&] {
                    grava();
                    return !digitando();
                },
                desiste))
            Abort();
        FechaForm(form, nullptr);
        form->FormClose(s, a);
    };
}

} // namespace kv

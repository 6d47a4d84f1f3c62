/*
 * Lists receivable documents (CRC, CRO) with no settlement date and status EP, PT or NE, and
 * reverses the protest state of the marked ones. In the constructor, Lista is bound to QueryDoc,
 * the grid and the status bar, and from then on it handles opening, marking and the marked total.
 * tbGravarClick posts any pending grid edit and copies every row, marked or not, into
 * LinhaEstornoProtesto entries. It passes all of them to kv::EstornaEstadosProtesto and then
 * reloads the list.
 */
#include "finance/receivables/TFormEstProtesto.h"

#include "core/EstadoBotoes.h"
#include "core/Mensagem.h"
#include "core/RotinasForm.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "finance/receivables/PainelBaixados.h"
#include "finance/receivables/ProtestoTitulos.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"

TFormEstProtesto *FormEstProtesto = nullptr;

TFormEstProtesto::TFormEstProtesto(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormEstProtesto"));
    SetCaption(QStringLiteral("Estorno de Protestos"));
    SetKeyPreview(true);
    resize(1000, 600);
    kv::PainelTituloEm(this, QStringLiteral("ESTORNO DE PROTESTOS"));
    // The toolbar starts empty, and its buttons are created below in display order.
    ToolBar1 = kv::BarraPadrao(this, {}, 72, 36);
    tbGravar = new TToolButton(ToolBar1, QStringLiteral("tbGravar"), QStringLiteral("&Gravar"));
    tbGravar->SetHint(QStringLiteral("Baixa Parcelas Efetivadas"));
    // Starts disabled; the button is handed to Lista.Abre on each selection.
    tbGravar->SetEnabled(false);
    tbSelecionar = new TToolButton(ToolBar1, QStringLiteral("tbSelecionar"), QStringLiteral("&Selecionar"));
    tbAjuda = kv::BotaoPadrao(ToolBar1, "tbAjuda");
    tbSair = kv::BotaoPadrao(ToolBar1, "tbSair");
    Filtro = kv::CriaPainelProtesto(this, "Devedor");

    QueryDoc.SetName(QStringLiteral("QueryDoc"));
    QueryDoc.SetDatabase(vuzov);
    DBGrid1 = kv::GradeEm(this, "DBGrid1", &DsDoc, 0, 0, 0, 0,
                          {{"check", " "},
                           {"docdevparcod", "Cód.Devedor"},
                           {"pardes", "Devedor"},
                           {"doc_valor_protesto", "Valor Do Protesto"},
                           {"doc_orgao_protesto", "Orgao Do Protesto"},
                           {"docsta", "Status"},
                           {"doc_notafiscal", "NF"},
                           {"doctipo", "Tipo"},
                           {"docdvenc", "Dt. de Venc"},
                           {"docv", "Valor"},
                           {"docnum", "Documento"},
                           {"docbancod", "Cód.Banco"},
                           {"docag", "Agência"},
                           {"docdlan", "Dt. de Lanç."},
                           {"doccc", "Conta Corr."}});
    DBGrid1->SetAlign(alClient);
    // Columns 6 onward (NF and after) and columns 1 and 2 are read-only. That leaves column 0
    // (check) and columns 3 to 5 (protest value, protest body, status) editable in the grid.
    for (int i = 6; i < DBGrid1->ColumnCount(); ++i)
        DBGrid1->Columns(i)->SetReadOnly(true);
    DBGrid1->Columns(1)->SetReadOnly(true);
    DBGrid1->Columns(2)->SetReadOnly(true);
    StatusBar1 = kv::BarraEstadoEm(this, {200, 200});
    // Lista works on these three objects and the label, so they are assigned before Prepara, which
    // receives only DsDoc.
    Lista.Query = &QueryDoc;
    Lista.Grade = DBGrid1;
    Lista.Status = StatusBar1;
    Lista.Rotulo = QStringLiteral("Total Documentos a Protestar");
    Lista.Prepara(DsDoc);

    tbSelecionar->OnClick = [this](TObject *s) { tbSelecionarClick(s); };
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    tbAjuda->OnClick = [](TObject *) {};
    tbSair->OnClick = [this](TObject *) { Close(); };
    OnShow = [this](TObject *s) { FormShow(s); };
    // Every key goes to the shared form key handler.
    OnKeyDown = [this](TObject *, quint16 &k, TShiftState) { TeclaForm(nullptr, k, nullptr, this); };
}

TFormEstProtesto::~TFormEstProtesto()
{
    if (FormEstProtesto == this)
        FormEstProtesto = nullptr;
}

void TFormEstProtesto::FormShow(TObject *Sender)
{
    TFormBase::FormShow(Sender);
    // Both dates are reset to the server date on every show, not only on the first.
    const QDate hoje = DataHoraServidor().date();
    Filtro.DTP1->SetDate(hoje);
    Filtro.DTP2->SetDate(hoje);
}

void TFormEstProtesto::tbSelecionarClick(TObject *)
{
    kv::ComAviso([&] {
        // Starts empty, so every parameter comes from the filter panel's conditions.
        QVariantList valores;
        QString sql = QStringLiteral(
            "select docdevparcod,pardes,doccod,cast('' as char(1)) as check,doctipo,docsta,docdvenc,docv,docdpag,"
            "docnum,doctccod,docbancod,docempparcod,docag,doccc,doc_valor_protesto,doc_orgao_protesto,"
            "cast(docdlan as date) as docdlan,docdsta,docfunparcod,doc_notafiscal from doc left join par on "
            "docdevparcod=parcod where doctipo in ('CRC','CRO') and docdbai is null and docsta in ('EP','PT','NE')");
        sql += kv::CondicoesBaixados(Filtro.Filtro(), valores);
        sql += QStringLiteral(" order by docdvenc,docnum");
        // Lista opens the query with the collected values and is given tbGravar along with them.
        Lista.Abre(sql, valores, tbGravar);
        QueryDoc.FieldByName(QStringLiteral("docv"))->SetDisplayFormat(QStringLiteral("#,##0.00"));
    });
}

void TFormEstProtesto::MarcarLinha()
{
    Lista.MarcaLinha();
}


void TFormEstProtesto::tbGravarClick(TObject *)
{
    if (!QueryDoc.Active())
        return;
    // Posts an unfinished grid edit first, so a newly typed protest value or body is what the loop
    // reads.
    if (QueryDoc.State() != dsBrowse)
        QueryDoc.Post();
    std::vector<kv::LinhaEstornoProtesto> linhas;
    int marcadas = 0;
    // Walks every row, so the list passed on also holds unmarked rows, each flagged by Marcada.
    for (QueryDoc.First(); !QueryDoc.Eof(); QueryDoc.Next()) {
        kv::LinhaEstornoProtesto l;
        l.Documento = QueryDoc.FieldByName(QStringLiteral("doccod"))->AsInteger();
        l.Empresa = QueryDoc.FieldByName(QStringLiteral("docempparcod"))->AsInteger();
        l.Marcada = QueryDoc.FieldByName(QStringLiteral("check"))->AsString() == QLatin1String("X");
        l.Valor = QueryDoc.FieldByName(QStringLiteral("docv"))->AsDecimal();
        const TField *valor = QueryDoc.FieldByName(QStringLiteral("doc_valor_protesto"));
        // A null protest value leaves ValorProtesto at its default instead of reading a decimal
        // from the field.
        if (!valor->IsNull())
            l.ValorProtesto = valor->AsDecimal();
        l.Orgao = QueryDoc.FieldByName(QStringLiteral("doc_orgao_protesto"))->AsString();
        marcadas += l.Marcada ? 1 : 0;
        linhas.push_back(l);
    }
    // The selection test sums docv over the marked rows, and a total of zero stops here with a
    // message.
    if (kv::SomaMarcados(QueryDoc, "docv") == kv::Decimal()) {
        Mensagem(QStringLiteral("Selecione ao menos um documento."), 8);
        return;
    }
    // Shows the count from the loop; for example, 2 of 5 rows marked gives "Número de documentos a
    // Estornar: 2". Only reply code 6 continues.
    if (Mensagem(QStringLiteral("Número de documentos a Estornar: ") + QString::number(marcadas)
                     + QStringLiteral(". Prosseguir com Estorno?"),
                 16)
        != 6)
        return;
    try {
        // On an exception the message is shown and the list is left as it is, without a reload.
        kv::EstornaEstadosProtesto(this, linhas);
    } catch (const Exception &e) {
        Mensagem(e.Message(), 4);
        return;
    }
    // Reloads with the current filters so the list reflects the reversal.
    tbSelecionarClick(nullptr);
}

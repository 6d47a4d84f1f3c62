/*
 * Moves a price row's figures into one of three item dialogs and back again. TipoDialogoItem maps
 * the configuration 0, 1 or 2 to the letters 'O', 'C' and 'D'. The factory builds the matching
 * dialog and wraps its load and recalculation calls in a DialogoItem. PreencheDialogoItem runs in
 * a fixed order: product, book, last entry, figures, then synchronise and calculate.
 * DevolveDialogoItem writes back only the figure entries marked Volta for the dialog's letter. One
 * set of Preenche tables drives both directions. Each entry names a control, a field, a display
 * mode and the letters of the dialogs that have that control.
 */
#include "sales/pricing/DialogoItemPreco.h"

#include "core/RotinasNumero.h"
#include "platform/db/TDataSet.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/StdCtrls.h"
#include "platform/util/BaseException.h"
#include "sales/pricing/TFormPrecoItem.h"
#include "sales/pricing/TFormPrecoItemDRE.h"
#include "sales/pricing/TFormPrecoItemold.h"

#include <cstring>

namespace dialogoitempreco {

// Drives both the display and the way back. DevolveDialogoItem tells apart only the boxes, the
// buttons and everything else, which is read as a decimal from an edit.
enum class Modo {
    Texto,        // the field's text
    Dois,         // "#,##0.00"
    Quatro,       // "#,##0.0000"
    Caixa,        // checked for 'S'
    Botao,        // "%" for 'S', "$" otherwise
    Soma,         // the two fields added, "#,##0.0000"
    Beneficio,    // "#,##0.00", then the edit's exit handler
    CreditoFinal, // the final ICMS credit edits (below)
};

// One table entry. `dialogos` holds the letters of the dialogs that use it, and `campo2` is used
// only by Soma as the second field to add.
struct Preenche {
    const char *controle;
    const char *campo;
    Modo modo;
    const char *dialogos;
    // Given back to the row when the dialog is confirmed.
    bool volta = false;
    const char *campo2 = nullptr;
};

// Named so that the table rows read as a flag, not as a bare true.
constexpr bool Volta = true;

// In the dialogs' order: the product and the book come first (the last entry
// is loaded right after them), then the figures. Those marked go back to the
// row: the edits' figures, the boxes as 'S'/'N' and the buttons' "$" as 'N'
// (anything else 'S'); the book's freight, the tax rates and the import
// values do not.
const Preenche Produto[] = {
    {"EditProcod", "procod", Modo::Texto, "OCD"},
    {"EditProDes", "prodes", Modo::Texto, "OCD"},
    {"EditUveDes", "uvedes", Modo::Texto, "OCD"},
};
// Filled from the price row, not the product row.
const Preenche Livro[] = {
    {"EditLPCod", "lpcod", Modo::Texto, "OCD"},
    {"EditLPDes", "lpdes", Modo::Texto, "OCD"},
    {"EditLPUF", "lpuf", Modo::Texto, "OCD"},
};
// The order is part of the logic. The benefit entry comes before the final-credit entry, so the
// edit's exit handler has run when creditoFinal reads the benefit value. EditVlCredICMS appears
// twice with disjoint letters: four decimals in 'O', two in 'C' and 'D'. EditBCIPI shows two
// fields added together and is never given back.
const Preenche Figuras[] = {
    {"EditVlCompra", "estvlnfultentr", Modo::Quatro, "OCD", Volta},
    {"cbAproveitaCred", "estaprovcredicms", Modo::Caixa, "OCD", Volta},
    {"cbAproveitaCredPisCofins", "empaprovcredpiscofins", Modo::Caixa, "OCD", Volta},
    {"cbAproveitaCredIPI", "estaprovcredipi", Modo::Caixa, "OCD", Volta},
    {"EditVlFreteNFEntrada", "estvlfreteultentr", Modo::Quatro, "OCD", Volta},
    {"EditVlIPIEntrada", "estvlipiultentr", Modo::Quatro, "OCD", Volta},
    {"EditVlST", "estvlstultentr", Modo::Quatro, "OCD", Volta},
    {"EditVlOutrasDespEntrada", "estvloutrosultentr", Modo::Quatro, "OCD", Volta},
    {"EditVlOutrasDespCompra", "estvloutrosdespfornultentr", Modo::Quatro, "OCD", Volta},
    {"EditVlNFDesc", "estvldescultentr", Modo::Quatro, "OCD", Volta},
    {"bbValorFPEFrete", "chkGravaPercFrete", Modo::Botao, "OCD", Volta},
    {"bbValorFPEIPI", "chkGravaPercIPI", Modo::Botao, "OCD", Volta},
    {"bbValorFPEST", "chkGravaPercST", Modo::Botao, "OCD", Volta},
    {"bbValorFPEOutrasDesp", "chkGravaPercOutrasDesp", Modo::Botao, "OCD", Volta},
    {"bbValorFPEOutrasDespCompra", "chkGravaPercOutrasDespForn", Modo::Botao, "OCD", Volta},
    {"EditCustoCompra", "estcustocompra", Modo::Quatro, "OCD", Volta},
    {"EditVlCredICMS", "estvlcredicmsultentr", Modo::Quatro, "O", Volta},
    {"EditVlCredICMS", "estvlcredicmsultentr", Modo::Dois, "CD", Volta},
    // Every dialog shows the entry's own percentage, the one it gives back:
    // the percentage reduced by the entry benefit, given back as the entry's,
    // would reduce the stored one at each confirmation.
    {"EditPercCredICMS", "estperccredicmsultentr", Modo::Dois, "OCD", Volta},
    {"EditVlCredIPI", "estvlcredipiultentr", Modo::Quatro, "OCD", Volta},
    {"EditPercCredIPI", "estperccredipiultentr", Modo::Dois, "OCD", Volta},
    {"EditPercBenefICMS", "gtperccredicmsbenef", Modo::Beneficio, "OCD"},
    {"EditFinalPercCredICMS", nullptr, Modo::CreditoFinal, "OCD"},
    {"EditVlCredPisCofins", "estvlcredpiscofinsultentr", Modo::Quatro, "OCD", Volta},
    {"EditPercCredPisCofins", "estperccredpiscofinsultentr", Modo::Dois, "OCD", Volta},
    {"EditCustoContabil", "estcustoreal", Modo::Quatro, "OCD", Volta},
    {"EditPercComissao", "precoperccom", Modo::Dois, "OCD", Volta},
    {"EditPercFreteSaida", "lppercfrete", Modo::Dois, "OCD"},
    {"EditPercComercial", "precoperccomercial", Modo::Dois, "OCD", Volta},
    {"EditPercOutrasDespVenda", "precopercoutrasdespvenda", Modo::Dois, "OCD", Volta},
    {"EditPercICMS", "gtaliqefet", Modo::Dois, "OCD"},
    {"EditPercICMSOrig", "gtaliqefetorig", Modo::Dois, "C"},
    {"EditPIPercIPIVenda", "estaliqipi", Modo::Dois, "CD"},
    {"EditPAPercIPIVenda", "estaliqipi", Modo::Dois, "CD"},
    {"EditPercPis", "cstpiscofins_aliq_pis", Modo::Dois, "OCD"},
    {"EditPercCofins", "cstpiscofins_aliq_cofins", Modo::Dois, "OCD"},
    {"EditPercIBSMun", "gtibsaliqmun", Modo::Dois, "CD"},
    {"EditPercCredIBSMun", "gtibspercredmun", Modo::Dois, "CD"},
    {"EditPercIBSUF", "gtibsaliquf", Modo::Dois, "CD"},
    {"EditPercCredIBSUF", "gtibspercreduf", Modo::Dois, "CD"},
    {"EditPercCBS", "gtcbsaliq", Modo::Dois, "CD"},
    {"EditPercCredCBS", "gtcbspercred", Modo::Dois, "CD"},
    {"EditPercIRPJ", "emppercirpj", Modo::Dois, "OCD"},
    {"EditPercCSLL", "empperccsll", Modo::Dois, "OCD"},
    {"EditPercIRPJAtual", "emppercirpj", Modo::Dois, "CD"},
    {"EditPercCSLLAtual", "empperccsll", Modo::Dois, "CD"},
    {"EditPercDespFixa", "precopercdespfixa", Modo::Dois, "OCD", Volta},
    {"EditPercMargemIdeal", "precomargideal", Modo::Dois, "OCD", Volta},
    {"EditVlPrecoIdealMG", "vlvendaideal", Modo::Quatro, "OC"},
    {"EditPIVl", "vlvendaideal", Modo::Quatro, "D"},
    {"EditVlPrecoFuturo", "precovlvendafuturo", Modo::Quatro, "OC", Volta},
    {"EditVlPrecoAtual", "precovlvendaatual", Modo::Quatro, "OCD", Volta},
    {"EditPercDesc", "precodesc", Modo::Dois, "OCD", Volta},
    {"EditPercAum", "precoaum", Modo::Dois, "OCD", Volta},
    {"EditBCIPI", "estvlnfultentr", Modo::Soma, "D", false, "estvliiultentr"},
    {"EditAliqICMS", "estperccredicmsultentr", Modo::Quatro, "D"},
    {"EditVlSiscomex", "estvlsiscomexultentr", Modo::Quatro, "D"},
    {"EditVlMarMerc", "estvlmarmercultentr", Modo::Quatro, "D"},
    {"EditVlII", "estvliiultentr", Modo::Quatro, "D"},
    {"EditVlImpPis", "estvlcredpisultentr", Modo::Quatro, "D"},
    {"EditVlImpCofins", "estvlcredcofinsultentr", Modo::Quatro, "D"},
    {"EditVlImpICMS", "estvlicmsultentr", Modo::Quatro, "D"},
};

// The control of the dialog by its name; a dialog without it is a fault of
// the program, not of the data.
template <class T>
T *controle(const kv::DialogoPreco &d, const char *nome)
{
    // Looks the control up by its object name and type; a missing or differently typed control
    // raises with the dialog's and the control's names.
    T *c = d.findChild<T *>(QString::fromLatin1(nome));
    if (!c)
        throw Exception(QStringLiteral("O diálogo %1 não tem o controle %2.")
                                .arg(d.objectName(), QString::fromLatin1(nome)));
    return c;
}

TField *campo(const TDataSet &d, const char *nome)
{
    return d.FieldByName(QString::fromLatin1(nome));
}

QString formata(const kv::Decimal &v, Modo modo)
{
    // Soma shares the four-decimal format of Quatro; every other mode uses two decimals.
    return v.format(modo == Modo::Quatro || modo == Modo::Soma ? u"#,##0.0000" : u"#,##0.00");
}

void edit(const kv::DialogoPreco &d, const char *nome, const QString &texto)
{
    controle<TEdit>(d, nome)->SetText(texto);
}

// With a benefit the final credit is the benefit the dialog worked out;
// otherwise the entry's credit (reduced by the entry benefit in the two
// dialogs that show the effective credit beside it).
void creditoFinal(const kv::DialogoItem &item, const TDataSet &preco)
{
    const kv::DialogoPreco &d = *item.janela;
    const auto dec = [&](const char *c) { return campo(preco, c)->AsDecimal(); };
    // Only the older dialog, 'O', has no effective-credit edits.
    const bool efetivo = item.tipo != 'O';
    // A positive benefit value wins: for a benefit of 12.50 the final edits copy the benefit's
    // percentage and value, whatever the entry's credit was.
    if (kv::ValorEdit(d.EditVlBenefICMS).sign() > 0) {
        d.EditFinalPercCredICMS->SetText(d.EditPercBenefICMS->Text());
        d.EditFinalVlCredICMS->SetText(d.EditVlBenefICMS->Text());
        if (efetivo) {
            edit(d, "EditFinalPercCredICMSEfet", formata(dec("perccredicmsefet"), Modo::Dois));
            edit(d, "EditFinalVlCredICMSEfet", formata(dec("vlcredicmsefet"), Modo::Quatro));
        }
    } else if (!efetivo) {
        d.EditFinalPercCredICMS->SetText(d.EditPercCredICMS->Text());
        d.EditFinalVlCredICMS->SetText(d.EditVlCredICMS->Text());
    } else {
        // Here the main final edits show the row's effective credit, and the effective edits
        // beside them show the entry's own credit.
        d.EditFinalPercCredICMS->SetText(formata(dec("perccredicmsefet"), Modo::Dois));
        d.EditFinalVlCredICMS->SetText(formata(dec("vlcredicmsefet"), Modo::Quatro));
        edit(d, "EditFinalPercCredICMSEfet", formata(dec("estperccredicmsultentr"), Modo::Dois));
        edit(d, "EditFinalVlCredICMSEfet", formata(dec("estvlcredicmsultentr"), Modo::Quatro));
    }
}

void preenche(const kv::DialogoItem &item, const TDataSet &linha, const Preenche &p)
{
    const kv::DialogoPreco &d = *item.janela;
    switch (p.modo) {
    case Modo::Texto:
        edit(d, p.controle, campo(linha, p.campo)->AsString());
        break;
    case Modo::Dois:
    case Modo::Quatro:
        edit(d, p.controle, formata(campo(linha, p.campo)->AsDecimal(), p.modo));
        break;
    case Modo::Soma:
        edit(d, p.controle, formata(campo(linha, p.campo)->AsDecimal() + campo(linha, p.campo2)->AsDecimal(), p.modo));
        break;
    case Modo::Caixa:
        controle<TCheckBox>(d, p.controle)->SetChecked(campo(linha, p.campo)->AsString() == QStringLiteral("S"));
        break;
    case Modo::Botao:
        controle<TButton>(d, p.controle)
            ->SetCaption(campo(linha, p.campo)->AsString() == QStringLiteral("S") ? QStringLiteral("%")
                                                                                  : QStringLiteral("$"));
        break;
    case Modo::Beneficio: {
        TEdit *e = controle<TEdit>(d, p.controle);
        e->SetText(formata(campo(linha, p.campo)->AsDecimal(), Modo::Dois));
        // Runs the edit's exit handler after setting the text, as if the user had typed the value
        // and left the field.
        e->DoExit();
        break;
    }
    case Modo::CreditoFinal:
        creditoFinal(item, linha);
        break;
    }
}

void preencheTodos(const kv::DialogoItem &item, const TDataSet &linha, const Preenche *inicio, const Preenche *fim)
{
    // Entries whose letters do not include the dialog's type are skipped, so a control one dialog
    // lacks is never looked up.
    for (const Preenche *p = inicio; p != fim; ++p)
        if (std::strchr(p->dialogos, item.tipo))
            preenche(item, linha, *p);
}

} // namespace dialogoitempreco

namespace kv {

namespace dip = dialogoitempreco;

// Any other configuration gives 0. The default factory then builds the 'C' dialog.
char TipoDialogoItem(int confformpreco)
{
    switch (confformpreco) {
    case 0:
        return 'O';
    case 1:
        return 'C';
    case 2:
        return 'D';
    default:
        return 0;
    }
}

namespace {

// The older and the income-statement dialogs share their calling sequence.
template <class Dialogo>
DialogoItem dialogoCalculado(char tipo, QWidget *pai)
{
    DialogoItem d;
    d.tipo = tipo;
    auto *janela = new Dialogo(pai);
    d.janela.reset(janela);
    // The callbacks hold the raw window pointer and are valid only while `d.janela` keeps the
    // window alive.
    d.carregaUltimaEntrada = [janela] { janela->CarregarUltimaEntrada(); };
    d.sincronizaECalcula = [janela] {
        janela->SincronizarPercentuaisValores();
        janela->Calcular();
    };
    return d;
}

} // namespace

FabricaDialogoItem FabricaDialogoItemPadrao()
{
    return [](char tipo, QWidget *pai) {
        switch (tipo) {
        case 'O':
            return dialogoCalculado<TFormPrecoItemold>(tipo, pai);
        case 'D':
            return dialogoCalculado<TFormPrecoItemDRE>(tipo, pai);
        // Any letter other than 'O' or 'D', including 0, builds this dialog. `tipo` is then set to
        // 'C', so the tables match the dialog actually built.
        default: {
            DialogoItem d;
            d.tipo = 'C';
            auto *janela = new TFormPrecoItem(pai);
            d.janela.reset(janela);
            d.carregaUltimaEntrada = [janela] { janela->CarregaUltimaEntrada(); };
            d.sincronizaECalcula = [janela] {
                janela->DisparaSaidas();
                janela->Recalcula();
            };
            return d;
        }
        }
    };
}

void PreencheDialogoItem(DialogoItem &d, const TDataSet &produto, const TDataSet &preco)
{
    // Product entries read the product data set; the book and the figures read the price row.
    dip::preencheTodos(d, produto, std::begin(dip::Produto), std::end(dip::Produto));
    dip::preencheTodos(d, preco, std::begin(dip::Livro), std::end(dip::Livro));
    // The last entry is loaded once the product and book are in the controls, and before the
    // figures are filled.
    if (d.carregaUltimaEntrada)
        d.carregaUltimaEntrada();
    dip::preencheTodos(d, preco, std::begin(dip::Figuras), std::end(dip::Figuras));
    // Both callbacks are optional; a DialogoItem built without them is only filled.
    if (d.sincronizaECalcula)
        d.sincronizaECalcula();
}

void DevolveDialogoItem(const DialogoItem &d, TDataSet &preco)
{
    // Only entries marked Volta whose letters include the dialog's type are written.
    // EditVlCredICMS's two entries have disjoint letters, so its field is written once.
    for (const dip::Preenche &p : dip::Figuras) {
        if (!p.volta || !std::strchr(p.dialogos, d.tipo))
            continue;
        TField *f = dip::campo(preco, p.campo);
        switch (p.modo) {
        case dip::Modo::Caixa:
            f->SetAsString(dip::controle<TCheckBox>(*d.janela, p.controle)->Checked() ? QStringLiteral("S")
                                                                                       : QStringLiteral("N"));
            break;
        case dip::Modo::Botao:
            // Only the caption "$" gives 'N'; "%" or any other caption gives 'S'.
            f->SetAsString(dip::controle<TButton>(*d.janela, p.controle)->Caption() == QStringLiteral("$")
                               ? QStringLiteral("N")
                               : QStringLiteral("S"));
            break;
        default:
            // Edits go back through TextoParaValor, so the formatted text shown, with its
            // thousands separators, is what gets read.
            f->SetAsDecimal(TextoParaValor(dip::controle<TEdit>(*d.janela, p.controle)->Text()));
        }
    }
}

} // namespace kv

/*
 * Cheque-return reason register: the flat register base handles table tdvch through source
 * DsTDvCh, and the constructor adds editors for the alínea, short code and reason text.
 */
#include "registers/TFormTDvCh.h"

#include "platform/ui/DBCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/ModuloCadastrosPlanos.h"
#include "registers/RotinasCadastros.h"

TFormTDvCh *FormTDvCh = nullptr;

TFormTDvCh::TFormTDvCh(QWidget *parent)
    : kv::FormCadastroPlano(parent, kv::FonteCadastro(QStringLiteral("DsTDvCh")),
                            kv::MembroSimples(QStringLiteral("Manutenção de Tipos de Devolução de Cheques"), 75,
                                              QStringLiteral("tdvch"), QStringLiteral("tdvchcod"),
                                              QStringLiteral("tdvchdes"),
                                              QStringLiteral("Tipos de Devoluções de Cheques"),
                                              QStringLiteral("o Tipo de Devolução de Cheque")))
{
    SetName(QStringLiteral("FormTDvCh"));
    // Each label sits 18 pixels above its editor, so the two rows start at y 126 and 172.
    kv::RotuloEm(this, "Alíneas", 8, 126);
    DBEdit2 = kv::EditDoCampo(this, Fonte(), "DBEdit2", "tdvchalinea", 8, 144, 120);
    kv::RotuloEm(this, "Sigla", 140, 126);
    DBEdit3 = kv::EditDoCampo(this, Fonte(), "DBEdit3", "tdvchsigla", 140, 144, 50);
    kv::RotuloEm(this, "Motivo", 8, 172);
    // The reason editor is the widest, at 300, on a row of its own.
    DBEdit4 = kv::EditDoCampo(this, Fonte(), "DBEdit4", "tdvchmotivo", 8, 190, 300);
    resize(560, 240);
}

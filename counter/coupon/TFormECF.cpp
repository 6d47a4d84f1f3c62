#include "counter/coupon/TFormECF.h"

TFormECF *FormECF = nullptr;

TFormECF::TFormECF(QWidget *parent) : kv::TelaPedidoVarejo(kv::TelaPV::ECF, parent) { }

#pragma once

/* Identity of an opened sensor as the library reports it: the USB device descriptor
   in its wire layout, a reserved block, then three strings of at most 128 characters
   each (a string of 128 characters has no terminator). */
typedef struct zrmz_sensor_info
{
    unsigned char bLength;
    unsigned char bDescriptorType;
    unsigned short bcdUSB;
    unsigned char bDeviceClass;
    unsigned char bDeviceSubClass;
    unsigned char bDeviceProtocol;
    unsigned char bMaxPacketSize0;
    unsigned short idVendor;
    unsigned short idProduct;
    unsigned short bcdDevice;
    unsigned char iManufacturer;
    unsigned char iProduct;
    unsigned char iSerialNumber;
    unsigned char bNumConfigurations;
    char reserved[128];
    char manufacturer[128];
    char product[128];
    char serialNumber[128];
} zrmz_sensor_info;
